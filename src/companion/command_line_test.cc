/*
 * Runs the command line parser over a small option table and compares what the handlers saw, as
 * one string, with the expected text. The handlers write into that string in call order, so the
 * order of options and operands is checked along with their values. The help layout and the count
 * and column parsers are tested directly, including input they must reject.
 */
#include "companion/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brindle::companion {
namespace {

// Place 0 takes a value and has a short name; place 1 is a switch without one, whose help text has
// two lines. The tests see these places as "0=" and "1=".
const std::vector<Option> kOptions = {
    {"--output", "-o", "-o FILE", "a file name", "write to FILE"},
    {"--json", nullptr, "--json", nullptr, "JSON\ninstead"},
};

// What a parse saw, one word each: "o=VALUE" for an option by its place in
// the table, the operands as they are, "help" and "version" last.
std::string Parse(const std::vector<std::string>& args, std::string& error) {
  std::string seen;
  Requests requests;
  const auto option = [&](size_t which, const std::string& value, std::string& why) {
    // This one value makes the handler refuse, so a case can check that its message comes back and
    // parsing stops.
    if (value == "refused") {
      why = "not that";
      return false;
    }
    seen += std::to_string(which) + "=" + value + " ";
    return true;
  };
  const auto operand = [&](const std::string& text, std::string&) {
    seen += text + " ";
    return true;
  };
  // What was seen before a failure is dropped, so a failing case shows just this word and its
  // error.
  if (!ParseCommandLine(args, kOptions, option, operand, requests, error)) return "refused";
  if (requests.Help) seen += "help ";
  if (requests.Version) seen += "version ";
  return seen;
}

TEST(ParseCommandLine, OptionsValuesAndOperands) {
  const struct {
    std::vector<std::string> args;
    const char* seen;
    const char* error;
  } cases[] = {
      {{}, "", ""},
      {{"a", "--json", "b"}, "a 1= b ", ""},
      {{"-o", "x", "--output", "y", "--output=z", "--output="}, "0=x 0=y 0=z 0= ", ""},
      // A value is taken as it is, even one that looks like an option.
      {{"-o", "--json"}, "0=--json ", ""},
      {{"-", "--", "--json", "-o"}, "- --json -o ", ""},
      {{"-h", "--version", "--help"}, "help version ", ""},
      {{"-o"}, "refused", "option -o needs a file name"},
      {{"a", "--output"}, "refused", "option --output needs a file name"},
      // "=" belongs to the long name of an option with a value only.
      {{"-o=x"}, "refused", "unknown option -o=x"},
      {{"--json=1"}, "refused", "unknown option --json=1"},
      {{"--js"}, "refused", "unknown option --js"},
      {{"-o", "refused", "never"}, "refused", "not that"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(Parse(c.args, error), c.seen) << ::testing::PrintToString(c.args);
    EXPECT_EQ(error, c.error) << ::testing::PrintToString(c.args);
  }
}

// Two spaces and "--version" already fill the 11 columns that width 9 gives, so its text follows
// after one space, one column further right than the others.
TEST(OptionLines, LabelsPaddedAndFurtherLinesIndented) {
  EXPECT_EQ(OptionLines(kOptions, 9),
            "  -o FILE  write to FILE\n"
            "  --json   JSON\n"
            "           instead\n"
            "  --help   this text\n"
            "  --version the version\n");
}

TEST(ParseValues, CountsAndColumns) {
  // Starts at a value other than 0, so that parsing "0" has to store something to pass.
  size_t count = 7;
  EXPECT_TRUE(ParseCount("0", count));
  EXPECT_EQ(count, 0u);
  EXPECT_TRUE(ParseCount("999999999", count));
  EXPECT_EQ(count, 999999999u);
  for (const char* bad : {"", "-1", "1x", "1000000000", " 1"})
    EXPECT_FALSE(ParseCount(bad, count)) << bad;

  int column = -1;
  const struct {
    const char* text;
    int column;
  } columns[] = {{"Total", 0},  {"code", 1},  {"COMMENT_LINES", 2}, {"codechar", 6},
                 {"Lines", -1}, {"Tota", -1}, {"Totals", -1}};
  for (const auto& c : columns) {
    // Reset for each case: a rejected name must leave the column as it was, which the expected -1
    // checks.
    column = -1;
    EXPECT_EQ(ParseColumn(c.text, column), c.column >= 0) << c.text;
    EXPECT_EQ(column, c.column) << c.text;
  }
  EXPECT_EQ(ColumnList(), "Total, Code, Commt, Blank, Termn, TotChars or CodeChar");
}

}  // namespace
}  // namespace brindle::companion
