/*
 * Runs Quoted over a table of inputs and compares each whole result, quotes included, so escaping,
 * the cut of long text and untouched printable UTF-8 are all pinned down.
 */
#include "history/repository.h"

#include <gtest/gtest.h>

#include <string>

namespace brindle::history {
namespace {

TEST(Quoted, OutsideTextCannotEndOrForgeTheLine) {
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"main", "'main'"},
      {"", "''"},
      {"it's", "'it\\'s'"},
      {"a\\b", "'a\\\\b'"},
      {"two\nlines\r", "'two\\x0Alines\\x0D'"},
      {std::string("nul\0tab\t\x1b[31m\x7f", 14), "'nul\\x00tab\\x09\\x1B[31m\\x7F'"},
      {"csi\xc2\x9b"
       "2J \x9b"
       "2J",
       "'csi\\xC2\\x9B2J \\x9B2J'"},  // C1 controls, in UTF-8 and raw
      {std::string(300, 'v'), "'" + std::string(240, 'v') + "...'"},
      {"h\xc3\xa9", "'h\xc3\xa9'"},
  };
  // The third-last case keeps 240 of 300 characters and puts the dots inside the closing quote.
  for (const auto& c : cases) EXPECT_EQ(Quoted(c.text), c.shown);
}

}  // namespace
}  // namespace brindle::history
