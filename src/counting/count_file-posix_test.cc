// CountFile on files of the running system that POSIX alone has.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>

#include "counting/counting.h"
#include "platform/platform.h"
#include "support/open_source.h"

namespace brindle {
namespace {

InOutError CountFailure(const std::string& path, Metrics& module) {
  ReadBuffer buffer;
  try {
    SourceFile file;
    OpenSource(file, path);
    CountFile(file, module, buffer);
  } catch (const InOutError& error) {
    return error;
  }
  ADD_FAILURE() << path << " was counted";
  return InOutError{0, FailSite::LogCreate};
}

// The files of /sys show a size of one page and hold less.
TEST(CountFile, FileThatEndsBeforeItsSizeAddsNothing) {
  const char kShort[] = "/sys/kernel/mm/transparent_hugepage/enabled";
  struct stat st;
  if (::stat(kShort, &st) != 0 || st.st_size != 4096) GTEST_SKIP() << "no such /sys file here";
  Metrics module = Metrics::Create(false, "m");
  InOutError error = CountFailure(kShort, module);
  EXPECT_EQ(error.code, kReadBeyondEnd);
  EXPECT_EQ(error.site, FailSite::SourceRead);
  EXPECT_EQ(ErrorText(error.code), "Read beyond end of file");
  EXPECT_EQ(module.Members, 0);
  EXPECT_EQ(module.TotalLines, 0);
  EXPECT_EQ(module.TotalChars, 0);
}

}  // namespace
}  // namespace brindle
