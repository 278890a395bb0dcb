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

std::string Crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string Write(const UnionTree& tree, ConsoleOptions options = {}) {
  options.BeforeName = "old.log";
  options.AfterName = "new.log";
  std::string out;
  WriteConsole(tree, options, out);
  return out;
}

const char kHead[] =
    ": === brindle-diff\n"
    ": Before: old.log, root ./v1\n"
    ": After:  new.log, root ./v2\n"
    "\n";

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
  EXPECT_EQ(
      Write(tree),
      Crlf(std::string(kHead) +
           ":                         Total   Code  Commt  Blank  Termn TotChars CodeChar Cmt/CL\n"
           "before                       18     18      0      0     18       36       18  0.000\n"
           "after                        22     22      0      0     22       44       22  0.000\n"
           "change                       +4     +4      0      0     +4       +8       +4\n"
           "\n"
           ": Largest changes by Total:\n"
           ":                         Total   Code  Commt  Blank  Termn TotChars CodeChar\n"
           "lib/net/tcp                  +5     +5      0      0     +5      +10       +5 changed\n"
           "main                         -3     -3      0      0     -3       -6       -3 changed\n"
           "lib/net/udp                  +2     +2      0      0     +2       +4       +2 added\n"
           "\n"
           ": Directory: .\n"
           ":                         Total   Code  Commt  Blank  Termn TotChars CodeChar\n"
           "main                         -3     -3      0      0     -3       -6       -3 changed\n"
           ": Directory: lib/net\n"
           ":                         Total   Code  Commt  Blank  Termn TotChars CodeChar\n"
           "tcp                          +5     +5      0      0     +5      +10       +5 changed\n"
           "udp                          +2     +2      0      0     +2       +4       +2 added\n"
           ":net                         +7     +7      0      0     +7      +14       +7 changed\n"
           "\n"
           ":lib                         +7     +7      0      0     +7      +14       +7 changed\n"
           "\n"
           ":.                           +4     +4      0      0     +4       +8       +4 changed\n"
           "\n"
           ": Modules: 2 changed, 1 added, 0 removed\n"));
}

TEST(Console, AllShowsWhatStayedTheSame) {
  const UnionTree tree = BuildUnion(MakeTree({{"a", Lines(1)}, {"lib/b", Lines(2)}}, "./v1"),
                                    MakeTree({{"a", Lines(1)}, {"lib/b", Lines(2)}}, "./v2"));
  const std::string totals =
      ":                         Total   Code  Commt  Blank  Termn TotChars CodeChar Cmt/CL\n"
      "before                        3      3      0      0      3        6        3  0.000\n"
      "after                         3      3      0      0      3        6        3  0.000\n"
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
           "a                             0      0      0      0      0        0        0 same\n"
           ": Directory: lib\n"
           ":                         Total   Code  Commt  Blank  Termn TotChars CodeChar\n"
           "b                             0      0      0      0      0        0        0 same\n"
           ":lib                          0      0      0      0      0        0        0 same\n"
           "\n"
           ":.                            0      0      0      0      0        0        0 same\n"
           "\n" +
           closing));
}

// However wide the numbers, each field keeps a space before it.
TEST(Console, FiguresNeverRunTogether) {
  const int64_t big = 123456789012;
  Counters huge;
  for (const CounterColumn& column : kCounterColumns) huge.*column.Field = big;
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
  EXPECT_NE(out.find("\r\na_really_long_module_name +123456789012 +123456789012 +123456789012 "
                     "+123456789012 +123456789012 +123456789012 +123456789012 added\r\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("Largest"), std::string::npos) << out;
}

TEST(Console, LargestByAnotherColumn) {
  Counters commented = Lines(1);
  commented.CommentLines = 5;
  const UnionTree tree = BuildUnion(MakeTree({{"a", Lines(1)}, {"b", Lines(1)}}, "./v1"),
                                    MakeTree({{"a", Lines(9)}, {"b", commented}}, "./v2"));
  ConsoleOptions options;
  options.By = 2;
  options.Largest = 1;
  const std::string out = Write(tree, options);
  EXPECT_NE(
      out.find(
          "\r\n: Largest changes by Commt:\r\n"
          ":                         Total   Code  Commt  Blank  Termn TotChars CodeChar\r\n"
          "b                             0      0     +5      0      0        0        0 changed\r\n"
          "\r\n: Directory: .\r\n"),
      std::string::npos)
      << out;
}

}  // namespace
}  // namespace brindle::diff
