// CountFile on a file that changes under it, which POSIX allows.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "counting/counting.h"
#include "platform/platform.h"
#include "support/temp_tree.h"

namespace brindle {
namespace {

// A file cut short after it was opened (as /sys files show a size of one
// page and hold less) ends before its size: an error, and nothing of it
// counted.
TEST(CountFile, FileThatEndsBeforeItsSizeAddsNothing) {
  test::TempTree tree;
  std::string text;
  while (text.size() < 4096) text += "x;\n";
  tree.Write("short.c", text);
  Metrics module = Metrics::Create(false, "m");
  ReadBuffer buffer;
  SourceFile file;
  file.Open(tree.At("short.c"));
  std::filesystem::resize_file(tree.At("short.c"), 100);
  try {
    CountFile(file, module, buffer);
    ADD_FAILURE() << "the short file was counted";
  } catch (const InOutError& error) {
    EXPECT_EQ(error.code, kReadBeyondEnd);
    EXPECT_EQ(error.site, FailSite::SourceRead);
    EXPECT_EQ(ErrorText(error.code), "Read beyond end of file");
  }
  EXPECT_EQ(module.Members, 0);
  EXPECT_EQ(module.TotalLines, 0);
  EXPECT_EQ(module.TotalChars, 0);
}

}  // namespace
}  // namespace brindle
