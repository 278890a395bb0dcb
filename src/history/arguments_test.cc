/*
 * Runs ParseArguments over tables of command lines, without a repository or any file. One test
 * checks the fields that accepted lines leave behind, with the defaults for mode, page and output;
 * the other checks the exact message of each refused line. Words are given as they stand after the
 * program's name.
 */
#include "history/arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brindle::history {
namespace {

using Strings = std::vector<std::string>;
using Mode = Arguments::Mode;

// Covers the mode and its operands first, then the options that take no operand, then how the
// format and -o together settle Page and Output.
TEST(ParseArguments, Accepted) {
  const struct {
    Strings args;
    Mode mode;
    std::string dir, output;
    Strings revisions;
  } cases[] = {
      {{}, Mode::History, ".", "brindle-history.html", {}},
      {{"report"}, Mode::Report, ".", "", {}},
      {{"-C", "../repo", "report", "v1.0"}, Mode::Report, "../repo", "", {"v1.0"}},
      {{"report", "-o", "x.log", "HEAD~2", "-C", "r"}, Mode::Report, "r", "x.log", {"HEAD~2"}},
      {{"report", "--output=x.log"}, Mode::Report, ".", "x.log", {}},
      {{"A..B", "^C", "D"}, Mode::History, ".", "brindle-history.html", {"A..B", "^C", "D"}},
      // Only the first word is the mode; after "--" a revision may begin
      // with "-".
      {{"main", "report"}, Mode::History, ".", "brindle-history.html", {"main", "report"}},
      {{"report", "--", "-x"}, Mode::Report, ".", "", {"-x"}},
  };
  // ASSERT_TRUE ends the whole test at the first row refused, since the fields of a failed parse
  // mean nothing.
  for (const auto& c : cases) {
    // A new Arguments for each row: the parser sets flags but does not clear them, so a reused one
    // would carry options from row to row.
    Arguments a;
    std::string error;
    ASSERT_TRUE(ParseArguments(c.args, a, error)) << error;
    EXPECT_EQ(a.mode, c.mode);
    EXPECT_EQ(a.Dir, c.dir);
    EXPECT_EQ(a.Output, c.output);
    EXPECT_EQ(a.Revisions, c.revisions);
  }
  Arguments a;
  std::string error;
  ASSERT_TRUE(ParseArguments({"--csv", "--first-parent", "--skip-missing", "-j", "3"}, a, error));
  // Json is checked too, so that a flag set through the wrong index of the option table shows up.
  EXPECT_TRUE(a.Csv && a.FirstParent && a.SkipMissing && !a.Json);
  EXPECT_EQ(a.Threads, 3u);
  // The history's page unless another format is named, to
  // brindle-history.html unless -o names a file ("-": standard output); the
  // other formats to standard output. A report's output is never a page,
  // and without -o its own console form.
  const struct {
    // The file name does not choose the format: "-o h.json" alone still gives the page, and
    // "--json -o h.html" still gives JSON.
    Strings args;
    bool page;
    std::string output;
  } pages[] = {
      {{}, true, "brindle-history.html"},
      {{"--page"}, true, "brindle-history.html"},
      {{"-C", "repo"}, true, "brindle-history.html"},
      {{"-o", "-"}, true, "-"},
      {{"--page", "-o", "-"}, true, "-"},
      {{"-o", "h.html"}, true, "h.html"},
      {{"-o", "h.json"}, true, "h.json"},
      {{"--json"}, false, "-"},
      {{"--csv"}, false, "-"},
      {{"--json", "-o", "h.html"}, false, "h.html"},
      {{"--csv", "-o", "h.csv"}, false, "h.csv"},
      {{"report", "-o", "r.html"}, false, "r.html"},
      {{"report"}, false, ""},
  };
  for (const auto& c : pages) {
    Arguments p;
    ASSERT_TRUE(ParseArguments(c.args, p, error)) << error;
    // The message shows only the number of words in the row, which narrows the search but does not
    // name the row.
    EXPECT_EQ(p.Page, c.page) << c.args.size();
    EXPECT_EQ(p.Output, c.output) << c.args.size();
  }
}

// The texts are compared whole, so rewording a message means changing its row. Two refusals of -C
// differ on purpose: "option -C needs a directory" is the parser's for a missing value, "-C needs
// a directory" is the option callback's for an empty one. A bad --threads is reported as -j,
// whichever spelling was used.
TEST(ParseArguments, Refused) {
  const struct {
    Strings args;
    const char* error;
  } cases[] = {
      {{"report", "a", "b"}, "report takes one revision, not 2"},
      {{"report", "--json"}, "--json is an option of the history, not of report"},
      {{"--json", "--csv"}, "--json, --csv and --page exclude each other"},
      {{"--page", "--json"}, "--json, --csv and --page exclude each other"},
      {{"report", "--page"}, "--page is an option of the history, not of report"},
      {{"-C"}, "option -C needs a directory"},
      {{"report", "-o"}, "option -o needs a file name"},
      {{"-C", ""}, "-C needs a directory"},
      {{"--frobnicate"}, "unknown option --frobnicate"},
      {{"-j", "0"}, "-j takes a number of threads from 1 to 1024, not '0'"},
      {{"--threads=x"}, "-j takes a number of threads from 1 to 1024, not 'x'"},
      {{"report", "one", "two"}, "report takes one revision, not 2"},
  };
  // EXPECT rather than ASSERT, so one failing row does not hide the rows after it; the expected
  // text names the row.
  for (const auto& c : cases) {
    Arguments a;
    std::string error;
    EXPECT_FALSE(ParseArguments(c.args, a, error)) << c.error;
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace brindle::history
