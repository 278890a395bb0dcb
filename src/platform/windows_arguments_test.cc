/*
 * Runs SplitCommandLine on tables of raw command lines and compares the results with the arguments
 * each row expects. All tables go through one shared loop. The program name, being the first
 * token, does not appear in the expected lists.
 */
#include "platform/windows_arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace brindle {
namespace {

using Strings = std::vector<std::string>;

struct SplitCase {
  std::string_view raw;
  Strings expected;
};

void ExpectSplits(const std::vector<SplitCase>& cases) {
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(std::string(c.raw));
    EXPECT_EQ(SplitCommandLine(c.raw), c.expected);
  }
}

// Bytes such as 0x01 and 0x1f separate, but 0x7f stays in its argument. Literals break after a hex
// escape, which would otherwise take a following d as a further digit.
TEST(SplitCommandLineTest, BlanksAndControlBytesSeparate) {
  ExpectSplits({
      {"", {}},
      {"   ", {}},
      {"prog", {}},
      {"prog a b", {"a", "b"}},
      {"prog   a    b  ", {"a", "b"}},
      {"  \t prog a \t ", {"a"}},
      {"prog\ta\nb\rc\x01"
       "d\x1f"
       "e\x0b"
       "f",
       {"a", "b", "c", "d", "e", "f"}},
      {"prog a\x7f"
       "b",
       {"a\x7f"
        "b"}},
      {"prog files=*.c;*.h root=src\\ /S", {"files=*.c;*.h", "root=src\\", "/S"}},
  });
}

TEST(SplitCommandLineTest, HighBytesBelongToArguments) {
  // A signed-char comparison would take these for separators.
  ExpectSplits({
      {"prog caf\xc3\xa9 \xff\x80", {"caf\xc3\xa9", "\xff\x80"}},
      {"prog \xa0x\xa0", {"\xa0x\xa0"}},
  });
}

// The quotes go and the text touching them is joined: a"b c"d is one argument, ab cd, its blank
// kept because it was quoted.
TEST(SplitCommandLineTest, QuotedStretches) {
  ExpectSplits({
      {"prog \"a b\"", {"a b"}},
      {"prog a\"b c\"d", {"ab cd"}},
      {"prog a\"b\"c", {"abc"}},
      {"prog \"root=C:\\Program Files\\src\" /s", {"root=C:\\Program Files\\src", "/s"}},
      {"prog root=\"C:\\My Files\"\\src", {"root=C:\\My Files\\src"}},
      {"prog \" \"", {" "}},
      {"prog \"a\tb\nc\"", {"a\tb\nc"}},
      {"prog \"\xe9 \xff\"", {"\xe9 \xff"}},
  });
}

// A backslash does not escape the quote after it, unlike in the C runtime's rules: in "C:\src\" /S
// the second quote closes the stretch, so /S stands alone.
TEST(SplitCommandLineTest, BackslashIsOrdinaryBeforeQuote) {
  ExpectSplits({
      {"prog \"C:\\src\\\" /S", {"C:\\src\\", "/S"}},
      {"prog root=\"C:\\My src\\\"", {"root=C:\\My src\\"}},
      {"prog a\\\"b c\"", {"a\\b c"}},
      {"prog \\\\\"x\"", {"\\\\x"}},
  });
}

// In x"y "z" w the third quote opens a new stretch, so the blank before w is kept and one argument
// results.
TEST(SplitCommandLineTest, UnterminatedQuoteRunsToTheEnd) {
  ExpectSplits({
      {"prog \"a b", {"a b"}},
      {"prog x \"a b   ", {"x", "a b   "}},
      {"prog x\"y \"z\" w", {"xy z w"}},
      {"prog a \"", {"a"}},
  });
}

TEST(SplitCommandLineTest, EmptyArgumentsAreDropped) {
  // Every argument that quote removal leaves empty goes, not only a bare "":
  // it could be no switch or key=value, only a blank complaint.
  ExpectSplits({
      {"prog \"\"", {}},
      {"prog \"\" a", {"a"}},
      {"prog \"\"\"\"", {}},
      {"prog \"\" \"\"", {}},
      {"prog a \"\" \"\" b", {"a", "b"}},
      {"prog a\"\"", {"a"}},
      {"prog \"\"b", {"b"}},
      {"prog a\"\"b", {"ab"}},
      {"prog a\"\" \"\"b", {"a", "b"}},
  });
}

TEST(SplitCommandLineTest, FirstTokenIsTheProgram) {
  ExpectSplits({
      {"brindle.exe /S", {"/S"}},
      {"\"C:\\Program Files\\brindle.exe\" /S root=x", {"/S", "root=x"}},
      {"\"C:\\Program Files\\brindle.exe\"", {}},
      {"C:\\Program\" \"Files\\brindle.exe a", {"a"}},
      {"\"C:\\Program Files\\brindle.exe", {}},
      {"\"C:\\Tools\\\" a", {"a"}},
      // An empty program name still takes the first slot.
      {"\"\" a b", {"a", "b"}},
  });
}

// The views are given lengths because one made from the bare literal would stop at the NUL, which
// ends the text even inside quotes.
TEST(SplitCommandLineTest, TextEndsAtNul) {
  ExpectSplits({
      {std::string_view("prog a\0b c", 10), {"a"}},
      {std::string_view("prog \"a\0b\" c", 12), {"a"}},
      {std::string_view("\0prog a", 7), {}},
  });
}

}  // namespace
}  // namespace brindle
