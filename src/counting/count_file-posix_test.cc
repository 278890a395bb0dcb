// CountFile on a file that ends before the size it shows.
#include <gtest/gtest.h>

#include <string>

#include "counting/counting.h"
#include "platform/platform.h"
#include "support/open_source.h"
#include "support/temp_tree.h"

namespace brindle {
namespace {

// The reads end before the size the file shows, as they do for a /sys file
// (a page that holds less) or one cut short while it is counted: an error,
// and nothing of the file counted. Here its first bytes were read before the
// counting began, so the reads end that much short on any machine.
TEST(CountFile, FileThatEndsBeforeItsSizeAddsNothing) {
  test::TempTree tree;
  std::string text;
  while (text.size() < 4096) text += "x;\n";
  tree.Write("short.c", text);
  SourceFile file;
  OpenSource(file, tree.At("short.c"));
  char skipped[100];
  ASSERT_EQ(file.Read(skipped, sizeof skipped), sizeof skipped);
  Metrics module = Metrics::Create(false, "m");
  ReadBuffer buffer;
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
