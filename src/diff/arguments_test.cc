/*
 * Checks ParseArguments with two tables: command lines it takes, with the fields they must give,
 * and ones it refuses, with the exact message. The column numbers and the list of labels expected
 * here follow the order of kCounterColumns, so a change to that table changes them too.
 */
#include "diff/arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brindle::diff {
namespace {

// Options left out must show their defaults, column 0 and 20 rows. Columns are given by label, by
// label in another case and by JSON name; in the last row "--" turns "--json" into a report name,
// so json stays false.
TEST(ParseArguments, Accepted) {
  const struct {
    std::vector<std::string> args;
    std::string before, after;
    bool json, all;
    int by;
    size_t largest;
  } cases[] = {
      {{"a.log", "b.log"}, "a.log", "b.log", false, false, 0, 20},
      {{"--json", "-", "b.log"}, "-", "b.log", true, false, 0, 20},
      {{"a", "--all", "-"}, "a", "-", false, true, 0, 20},
      {{"--by", "Code", "--top", "5", "a", "b"}, "a", "b", false, false, 1, 5},
      {{"--by=codechar", "--top=0", "a", "b"}, "a", "b", false, false, 6, 0},
      {{"--by", "comment_lines", "a", "b"}, "a", "b", false, false, 2, 20},
      {{"--", "-a", "--json"}, "-a", "--json", false, false, 0, 20},
  };
  for (const auto& c : cases) {
    Arguments a;
    std::string error;
    // Stops at the first refusal, since the fields mean little then.
    ASSERT_TRUE(ParseArguments(c.args, a, error)) << error;
    EXPECT_EQ(a.Before, c.before);
    EXPECT_EQ(a.After, c.after);
    EXPECT_EQ(a.Json, c.json);
    EXPECT_EQ(a.All, c.all);
    EXPECT_EQ(a.By, c.by);
    EXPECT_EQ(a.Largest, c.largest);
  }
}

// The "-1" row expects the message of --top, not that of an unknown option, because a value may
// begin with a hyphen.
TEST(ParseArguments, Refused) {
  const struct {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{}, "two reports are needed, OLD and NEW"},
      {{"a"}, "two reports are needed, OLD and NEW"},
      {{"a", "b", "c"}, "two reports at a time, not 3"},
      {{"-", "-"}, "only one of the reports can be standard input"},
      {{"--by", "Lines", "a", "b"},
       "--by takes a column: Total, Code, Commt, Blank, Termn, TotChars or CodeChar, not 'Lines'"},
      {{"a", "b", "--by"}, "option --by needs a value"},
      {{"--top", "many", "a", "b"}, "--top takes a number of rows, not 'many'"},
      {{"--top", "-1", "a", "b"}, "--top takes a number of rows, not '-1'"},
      {{"-o", "x", "a", "b"}, "unknown option -o"},
  };
  for (const auto& c : cases) {
    Arguments a;
    std::string error;
    EXPECT_FALSE(ParseArguments(c.args, a, error));
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace brindle::diff
