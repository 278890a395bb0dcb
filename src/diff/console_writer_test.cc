/*
 * Checks the console report as text: trees from MakeTree are joined by BuildUnion, and what
 * WriteConsole makes of them is compared whole or searched for a passage. Lines(n) gives counters
 * in fixed proportions, 9n total lines made of 5n code, 3n comment and n blank, so the expected
 * figures can be worked out by hand. Whole reports are written with plain newlines and go through
 * Crlf(); searched passages carry their CR LF themselves.
 */
#include "diff/console_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "metrics/report_format.h"
#include "support/diff_trees.h"

namespace brindle::diff {
namespace {

using change::BuildUnion;
using change::UnionTree;

using test::Lines;
using test::MakeTree;

// Puts a carriage return before each newline, since the report ends its lines in CR LF. The text
// passed in must not hold CR LF already, or the carriage return would be doubled.
std::string Crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Takes the options by value and overwrites both report names, so that the heading matches kHead
// whatever the caller set. A test of the names themselves has to call WriteConsole directly.
std::string Write(const UnionTree& tree, ConsoleOptions options = {}) {
  options.BeforeName = "old.log";
  options.AfterName = "new.log";
  std::string out;
  WriteConsole(tree, options, out);
  return out;
}

// The heading of a report from Write(), provided the trees were built with the roots ./v1 and
// ./v2. It is an array of char, so one side of the first + has to be a std::string.
const char kHead[] =
    ": === brindle-diff\n"
    ": Before: old.log, root ./v1\n"
    ": After:  new.log, root ./v2\n"
    "\n";

// In units of Lines(1), the root goes from 4 + 10 + 3 + 1 = 18 to 4 + 7 + 8 + 2 + 1 = 22: 162 and
// 198 total lines, a change of +36. The ratio is 3n / 5n = 0.600 on both sides. keep and lib/same
// did not change, so they count in the totals but have no rows.
TEST(Console, TheWholeReport) {
  // lib has no changed module of its own: like a directory without files in
  // brindle's report, it shows its summary row alone, after the table below.
  const UnionTree tree = BuildUnion(MakeTree({{"keep", Lines(4)},
                                              {"main", Lines(10)},
                                              {"lib/net/tcp", Lines(3)},
                                              {"lib/same", Lines(1)}},
                                             "./v1"),
                                    MakeTree({{"keep", Lines(4)},
                                              {"main", Lines(7)},
                                              {"lib/net/tcp", Lines(8)},
                                              {"lib/net/udp", Lines(2)},
                                              {"lib/same", Lines(1)}},
                                             "./v2"));
  // The largest changes are ranked by size without regard to sign: main, at -27, stands between
  // +45 and +18. In the tables a directory's summary row follows everything below it, which puts
  // :net before :lib and the root's row last.
  EXPECT_EQ(
      Write(tree),
      Crlf(
          std::string(kHead) +
          ":                         Total   Code  Commt  Blank  Termn TotChars CodeChar Cmt/CL\n"
          "before                      162     90     54     18     72     1080      540  0.600\n"
          "after                       198    110     66     22     88     1320      660  0.600\n"
          "change                      +36    +20    +12     +4    +16     +240     +120\n"
          "\n"
          // Directories by their roll-up, with how many of their modules
          // moved; lib moved by lib/net alone, which stands for it.
          ": Largest changes by Total:\n"
          ":                         Total   Code  Commt  Blank  Termn TotChars CodeChar\n"
          "lib/net                     +63    +35    +21     +7    +28     +420     +210 changed, 2 of 2 modules\n"
          "lib/net/tcp                 +45    +25    +15     +5    +20     +300     +150 changed\n"
          "main                        -27    -15     -9     -3    -12     -180      -90 changed\n"
          "lib/net/udp                 +18    +10     +6     +2     +8     +120      +60 added\n"
          "\n"
          ": Directory: .\n"
          ":                         Total   Code  Commt  Blank  Termn TotChars CodeChar\n"
          "main                        -27    -15     -9     -3    -12     -180      -90 changed\n"
          ": Directory: lib/net\n"
          ":                         Total   Code  Commt  Blank  Termn TotChars CodeChar\n"
          "tcp                         +45    +25    +15     +5    +20     +300     +150 changed\n"
          "udp                         +18    +10     +6     +2     +8     +120      +60 added\n"
          ":net                        +63    +35    +21     +7    +28     +420     +210 changed\n"
          "\n"
          ":lib                        +63    +35    +21     +7    +28     +420     +210 changed\n"
          "\n"
          ":.                          +36    +20    +12     +4    +16     +240     +120 changed\n"
          "\n"
          ": Modules: 2 changed, 1 added, 0 removed\n"));
}

// A directory added or removed whole is one row for everything below it; one
// that moved by one part alone (drivers, ethernet, intel, e1000) leaves it to
// that part; and the label column is as wide as the longest path, so that the figures
// keep their columns.
TEST(Console, LargestChangesOfWholeDirectoriesAndLongPaths) {
  // ice goes from 2 + 1 + 1 = 4 units to nothing: -36, three modules removed. drivers/net goes
  // from 6 units to 3: -27, and four of its five modules moved, e100 being the one that did not.
  // The longest path shown has 30 characters, which makes the label column 31 wide.
  const UnionTree tree = BuildUnion(MakeTree({{"keep", Lines(1)},
                                              {"drivers/net/e1000/m", Lines(1)},
                                              {"drivers/net/ethernet/intel/e100", Lines(1)},
                                              {"drivers/net/ethernet/intel/ice/a", Lines(2)},
                                              {"drivers/net/ethernet/intel/ice/sub/b", Lines(1)},
                                              {"drivers/net/ethernet/intel/ice/sub/c", Lines(1)}},
                                             "./v1"),
                                    MakeTree({{"keep", Lines(3)},
                                              {"drivers/net/e1000/m", Lines(2)},
                                              {"drivers/net/ethernet/intel/e100", Lines(1)},
                                              {"fresh/x", Lines(1)}},
                                             "./v2"));
  const std::string out = Write(tree);
  // The passage runs from the section's heading to the start of the tables, so a row too many,
  // such as one for drivers or ethernet, fails the test as a missing one does.
  EXPECT_NE(
      out.find(
          ": Largest changes by Total:\r\n"
          ":                                Total   Code  Commt  Blank  Termn TotChars CodeChar\r\n"
          "drivers/net/ethernet/intel/ice     -36    -20    -12     -4    -16     -240     -120 removed, 3 modules\r\n"
          "drivers/net                        -27    -15     -9     -3    -12     -180      -90 changed, 4 of 5 modules\r\n"
          "keep                               +18    +10     +6     +2     +8     +120      +60 changed\r\n"
          "drivers/net/e1000/m                 +9     +5     +3     +1     +4      +60      +30 changed\r\n"
          "fresh                               +9     +5     +3     +1     +4      +60      +30 added, 1 module\r\n"
          "\r\n: Directory: .\r\n"),
      std::string::npos)
      << out;
}

// With nothing changed, the default report is heading, totals and closing line: the list of
// largest changes drops out with its heading, and the walk stops at the unchanged root. All brings
// back the tables, but not that list.
TEST(Console, AllShowsWhatStayedTheSame) {
  const UnionTree tree = BuildUnion(MakeTree({{"a", Lines(1)}, {"lib/b", Lines(2)}}, "./v1"),
                                    MakeTree({{"a", Lines(1)}, {"lib/b", Lines(2)}}, "./v2"));
  const std::string totals =
      ":                         Total   Code  Commt  Blank  Termn TotChars CodeChar Cmt/CL\n"
      "before                       27     15      9      3     12      180       90  0.600\n"
      "after                        27     15      9      3     12      180       90  0.600\n"
      "change                        0      0      0      0      0        0        0\n"
      "\n";
  const std::string closing = ": Modules: 0 changed, 0 added, 0 removed\n";
  EXPECT_EQ(Write(tree), Crlf(kHead + totals + closing));
  ConsoleOptions all;
  all.All = true;
  EXPECT_EQ(
      Write(tree, all),
      Crlf(kHead + totals +
           ": Directory: .\n"
           ":                         Total   Code  Commt  Blank  Termn TotChars CodeChar\n"
           // What stayed the same shows its size.
           "a                             9      5      3      1      4       60       30 same\n"
           ": Directory: lib\n"
           ":                         Total   Code  Commt  Blank  Termn TotChars CodeChar\n"
           "b                            18     10      6      2      8      120       60 same\n"
           ":lib                         18     10      6      2      8      120       60 same\n"
           "\n"
           ":.                           27     15      9      3     12      180       90 same\n"
           "\n" +
           closing));
}

// However wide the numbers, each field keeps a space before it.
TEST(Console, FiguresNeverRunTogether) {
  // Twelve digits are wider than the columns and beyond 32 bits, so each figure must be written in
  // full after one space.
  const int64_t big = 123456789012;
  Counters huge;
  for (const CounterColumn& column : kCounterColumns) huge.*column.Field = big;
  // Lines(0) leaves the before side at zero, where the comment ratio is 0 / 0 and prints as Nan.
  const UnionTree tree = BuildUnion(MakeTree({{"x", Lines(0)}}, "./v1"),
                                    MakeTree({{"a_really_long_module_name", huge}}, "./v2"));
  ConsoleOptions options;
  options.Largest = 0;
  const std::string out = Write(tree, options);
  EXPECT_NE(out.find("\r\nbefore                        0      0      0      0      0        0"
                     "        0    Nan\r\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("\r\nafter                   123456789012 123456789012 123456789012 "
                     "123456789012 123456789012 123456789012 123456789012  1.000\r\n"),
            std::string::npos)
      << out;
  // This name fills the label column and is not cut, so the space before the first figure comes
  // from AppendField and not from padding.
  EXPECT_NE(out.find("\r\na_really_long_module_name +123456789012 +123456789012 +123456789012 "
                     "+123456789012 +123456789012 +123456789012 +123456789012 added\r\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("Largest"), std::string::npos) << out;
}

TEST(Console, LargestByAnotherColumn) {
  // b goes from 3 comment lines to 50 while its other counters stay put, so its Total change is 0
  // and yet its status is changed.
  Counters commented = Lines(1);
  commented.CommentLines = 50;
  // By Total a would lead, with 81 - 9 = +72 against 0 for b. By comment lines b leads, with 50 -
  // 3 = +47 against 27 - 3 = +24.
  const UnionTree tree = BuildUnion(MakeTree({{"a", Lines(1)}, {"b", Lines(1)}}, "./v1"),
                                    MakeTree({{"a", Lines(9)}, {"b", commented}}, "./v2"));
  ConsoleOptions options;
  // Index 2 in kCounterColumns is the comment lines. The limit of 1 then keeps a out of the list.
  options.By = 2;
  options.Largest = 1;
  const std::string out = Write(tree, options);
  EXPECT_NE(
      out.find(
          "\r\n: Largest changes by Commt:\r\n"
          ":                         Total   Code  Commt  Blank  Termn TotChars CodeChar\r\n"
          "b                             0      0    +47      0      0        0        0 changed\r\n"
          "\r\n: Directory: .\r\n"),
      std::string::npos)
      << out;
}

// Names, roots and the reports' names come from outside: a byte that would
// move the cursor or set a terminal's colours is shown escaped wherever it
// stands, and the columns are measured after it.
TEST(Console, ControlBytesInNamesAreEscaped) {
  // The old root is split into two literals because a hex escape takes in every hex digit that
  // follows: \x9b1 would be read as one value too large for a char. \xc2\x9b is the UTF-8 form of
  // a control character, and each of its bytes is escaped by itself.
  const UnionTree tree =
      BuildUnion(MakeTree({{"e\x1b[2Jx/m\x07", Lines(1)}},
                          "./v\x9b"
                          "1"),
                 MakeTree({{"e\x1b[2Jx/m\x07", Lines(2)}, {"\xc2\x9bnew", Lines(1)}}, "./v2"));
  ConsoleOptions options;
  options.BeforeName = "old\x1b]0;title\x07.log";
  options.AfterName = "new.log";
  std::string out;
  WriteConsole(tree, options, out);
  // Escapes count at their written length: \xC2\x9Bnew takes 11 columns, and the padding after it
  // is shorter to match.
  EXPECT_EQ(
      out,
      Crlf(
          ": === brindle-diff\n"
          ": Before: old\\x1B]0;title\\x07.log, root ./v\\x9B1\n"
          ": After:  new.log, root ./v2\n"
          "\n"
          ":                         Total   Code  Commt  Blank  Termn TotChars CodeChar Cmt/CL\n"
          "before                        9      5      3      1      4       60       30  0.600\n"
          "after                        27     15      9      3     12      180       90  0.600\n"
          "change                      +18    +10     +6     +2     +8     +120      +60\n"
          "\n"
          ": Largest changes by Total:\n"
          ":                         Total   Code  Commt  Blank  Termn TotChars CodeChar\n"
          "\\xC2\\x9Bnew                  +9     +5     +3     +1     +4      +60      +30 added\n"
          "e\\x1B[2Jx/m\\x07              +9     +5     +3     +1     +4      +60      +30 changed\n"
          "\n"
          ": Directory: .\n"
          ":                         Total   Code  Commt  Blank  Termn TotChars CodeChar\n"
          "\\xC2\\x9Bnew                  +9     +5     +3     +1     +4      +60      +30 added\n"
          ": Directory: e\\x1B[2Jx\n"
          ":                         Total   Code  Commt  Blank  Termn TotChars CodeChar\n"
          "m\\x07                        +9     +5     +3     +1     +4      +60      +30 changed\n"
          ":e\\x1B[2Jx                   +9     +5     +3     +1     +4      +60      +30 changed\n"
          "\n"
          ":.                          +18    +10     +6     +2     +8     +120      +60 changed\n"
          "\n"
          ": Modules: 1 changed, 1 added, 0 removed\n"));
}

}  // namespace
}  // namespace brindle::diff
