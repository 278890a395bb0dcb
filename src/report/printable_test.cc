/*
 * Runs Printable over a table of inputs, each with its own limit, and compares the whole result,
 * so that escapes, kept UTF-8 and the closing "..." are checked together.
 */
#include "report/printable.h"

#include <gtest/gtest.h>

#include <string>

namespace brindle::report {
namespace {

TEST(Printable, ControlBytesEscapedAndLongTextCut) {
  const struct {
    // Built with a length where the text holds a NUL. Literals break after \x9b because \x would
    // take the following 31 as more digits.
    std::string text;
    // Counts bytes of `text`, not of the result: with 3, "ab\xc3\xa9z" still shows four bytes, as
    // the character begun at index 2 is finished.
    size_t limit;
    std::string shown;
  } cases[] = {
      {"plain ./src/lib", 80, "plain ./src/lib"},
      {"", 80, ""},
      {"a\x1b[2Jb", 80, "a\\x1B[2Jb"},
      {"over\rwritten", 80, "over\\x0Dwritten"},
      {"tab\tline\nend", 80, "tab\\x09line\\x0Aend"},
      {std::string("nul\0x", 5), 80, "nul\\x00x"},
      {"del\x7f", 80, "del\\x7F"},
      {"caf\xc3\xa9 \xe6\x97\xa5", 80, "caf\xc3\xa9 \xe6\x97\xa5"},  // UTF-8 stays
      {"c1 \xc2\x9b"
       "31m",
       80, "c1 \\xC2\\x9B31m"},  // U+009B, the CSI
      {"raw \x9b"
       "31m",
       80, "raw \\x9B31m"},
      {"latin-1 caf\xe9", 80, "latin-1 caf\xe9"},
      {"cut \xe2\x82", 80, "cut \xe2\\x82"},  // a sequence cut short
      {"abcdef", 6, "abcdef"},
      {"abcdefg", 6, "abcdef..."},
      {"ab\x01"
       "cdefg",
       3, "ab\\x01..."},
      {"ab\xc3\xa9z", 3, "ab\xc3\xa9..."},  // a character is not split
      {std::string(200'000'000 / 1000, 'x'), 80, std::string(80, 'x') + "..."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Printable(c.text, c.limit), c.shown) << c.text;
  }
}

}  // namespace
}  // namespace brindle::report
