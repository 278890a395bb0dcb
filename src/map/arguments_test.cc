/*
 * Runs ParseArguments over two tables of command lines: those it takes, with the fields they
 * should give, and those it refuses, with the exact message. Together they pin down the defaults,
 * the spellings of an option and its value, and the rules between options.
 */
#include "map/arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brindle::map {
namespace {

TEST(ParseArguments, Accepted) {
  const struct {
    std::vector<std::string> args;
    std::string report;
    // Where a case gives no -o, this is the default for its format: "-" with --json or --text,
    // brindle.html for the page.
    std::string output;
    bool json;
    std::string base{};  // defaults, so the cases without one need not name it
    bool text = false;
    size_t depth = 2;
    // Counted from 0 in the order of the columns: Code is 1 and TotChars is 5. The cases give one
    // as a JSON name, code_lines, and one as a label.
    int sort = -1;
  } cases[] = {
      {{}, "brindle.log", "brindle.html", false},
      {{"--json"}, "brindle.log", "-", true},
      {{"--json", "-o", "tree.json"}, "brindle.log", "tree.json", true},
      {{"-o", "map.html", "src/brindle.log"}, "src/brindle.log", "map.html", false},
      {{"--output=-", "-"}, "-", "-", false},
      {{"--", "-odd.log"}, "-odd.log", "brindle.html", false},
      {{"--base", "v1.log"}, "brindle.log", "brindle.html", false, "v1.log"},
      {{"--base=-", "v2.log"}, "v2.log", "brindle.html", false, "-"},
      {{"--text"}, "brindle.log", "-", false, "", true},
      {{"--text", "--depth", "0", "--sort=code_lines", "-o", "t.txt", "r.log"},
       "r.log",
       "t.txt",
       false,
       "",
       true,
       0,
       1},
      {{"--sort", "TotChars", "--depth=12", "--text"}, "brindle.log", "-", false, "", true, 12, 5},
  };
  for (const auto& c : cases) {
    // Fresh for each case, because the parser leaves alone the fields that no option sets.
    Arguments a;
    std::string error;
    // A refusal ends the test here, with the parser's message shown, as the fields below would
    // mean nothing.
    ASSERT_TRUE(ParseArguments(c.args, a, error)) << error;
    EXPECT_EQ(a.Report, c.report);
    EXPECT_EQ(a.Output, c.output);
    EXPECT_EQ(a.Json, c.json);
    EXPECT_EQ(a.Base, c.base);
    EXPECT_EQ(a.Text, c.text);
    EXPECT_EQ(a.Depth, c.depth);
    EXPECT_EQ(a.Sort, c.sort);
  }
}

TEST(ParseArguments, Refused) {
  const struct {
    std::vector<std::string> args;
    // The whole message. A value left out ("-o" at the end) and an empty one ("-o" with "") are
    // worded differently: the shared parser reports the first, ParseArguments the second. In
    // "--sort code" the column itself is accepted, and only the want of --text is refused.
    std::string error;
  } cases[] = {
      {{"-o"}, "option -o needs a file name"},
      {{"--jsn"}, "unknown option --jsn"},
      {{"a.log", "b.log"}, "one report at a time: a.log and b.log"},
      {{"--base"}, "option --base needs the old report"},
      // An empty name, as an unset variable in a script gives, is no name:
      // not the default page, nor a map without the change.
      {{"-o", ""}, "-o needs a file name"},
      {{"--output=", "r.log"}, "-o needs a file name"},
      {{"--base", "", "r.log"}, "--base needs the old report"},
      {{"--base=", "r.log"}, "--base needs the old report"},
      {{"--base", "old.log", "--json"},
       "--base draws the page; brindle-diff --json writes the change as JSON"},
      {{"--base=-", "-"}, "only one of the reports can be standard input"},
      {{"--text", "--json"}, "--json and --text are two ways to write the tree; take one"},
      {{"--text", "--base", "old.log"}, "--base draws the page; --text writes the report alone"},
      {{"--depth", "3"}, "--depth and --sort go with --text"},
      {{"--sort", "code"}, "--depth and --sort go with --text"},
      {{"--text", "--depth", "deep"}, "--depth takes a number of levels, not 'deep'"},
      {{"--text", "--depth"}, "option --depth needs a number of levels"},
      {{"--text", "--sort", "Cmt/CL"},
       "--sort takes a column: Total, Code, Commt, Blank, Termn, TotChars or CodeChar, not "
       "'Cmt/CL'"},
  };
  for (const auto& c : cases) {
    Arguments a;
    std::string error;
    // Both checks let the loop go on, so one run shows every case that fails.
    EXPECT_FALSE(ParseArguments(c.args, a, error));
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace brindle::map
