// Source files that fight back, below the walk: gone after the listing, a
// path through a file, a name too long, a file that ends before its size.
#include "platform/platform.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "counting/counting.h"

namespace brindle {
namespace {

class Scratch {
 public:
  Scratch() {
    char path[] = "/tmp/brindle-unit-XXXXXX";
    if (::mkdtemp(path)) path_ = path;
  }
  ~Scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string At(const std::string& name) const { return path_ + "/" + name; }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(At(name), std::ios::binary) << bytes;
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

InOutError CountFailure(const std::string& path, Metrics& module) {
  ReadBuffer buffer;
  try {
    CountFile(path, module, buffer);
  } catch (const InOutError& error) {
    return error;
  }
  ADD_FAILURE() << path << " was counted";
  return InOutError{0, FailSite::LogCreate};
}

TEST(SourceFile, FailedOpensGiveTheirErrorTexts) {
  Scratch dir;
  dir.Write("file.c", "x;\n");
  dir.Write("gone.c", "x;\n");
  // Listed, then removed before the walk comes to open it.
  ASSERT_EQ(ListFiles(dir.path(), "gone.c").size(), 1u);
  ASSERT_EQ(::unlink(dir.At("gone.c").c_str()), 0);
  struct Case {
    std::string path;
    int code;
    const char* text;
  } cases[] = {
      {dir.At("gone.c"), ENOENT, "File not found"},
      {dir.At("file.c/x.c"), ENOTDIR, "Invalid filename"},
      {dir.At(std::string(300, 'n') + ".c"), ENAMETOOLONG, "Invalid filename"},
  };
  for (const Case& c : cases) {
    Metrics module = Metrics::Create(false, "m");
    InOutError error = CountFailure(c.path, module);
    EXPECT_EQ(error.code, c.code) << c.path;
    EXPECT_EQ(error.site, FailSite::SourceOpen) << c.path;
    EXPECT_EQ(ErrorText(error.code), c.text) << c.path;
    EXPECT_EQ(module.TotalLines, 0) << c.path;
  }
}

// Only what was there at opening is read: a file cut short afterwards reads
// fewer bytes than its size, which the counting reports as a failure.
TEST(SourceFile, FileCutShortAfterOpeningReadsLess) {
  Scratch dir;
  dir.Write("f.c", std::string(1000, 'x'));
  SourceFile file;
  file.Open(dir.At("f.c"));
  ASSERT_EQ(::truncate(dir.At("f.c").c_str(), 10), 0);
  EXPECT_EQ(file.Size(), 1000);
  char buffer[4096];
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 10u);
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 0u);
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
