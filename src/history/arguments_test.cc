#include "history/arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brindle::history {
namespace {

using Strings = std::vector<std::string>;
using Mode = Arguments::Mode;

TEST(ParseArguments, Accepted) {
  const struct {
    Strings args;
    Mode mode;
    std::string dir, output;
    Strings revisions;
  } cases[] = {
      {{}, Mode::History, ".", "", {}},
      {{"report"}, Mode::Report, ".", "", {}},
      {{"-C", "../repo", "report", "v1.0"}, Mode::Report, "../repo", "", {"v1.0"}},
      {{"report", "-o", "x.log", "HEAD~2", "-C", "r"}, Mode::Report, "r", "x.log", {"HEAD~2"}},
      {{"report", "--output=x.log"}, Mode::Report, ".", "x.log", {}},
      {{"A..B", "^C", "D"}, Mode::History, ".", "", {"A..B", "^C", "D"}},
      // Only the first word is the mode; after "--" a revision may begin
      // with "-".
      {{"main", "report"}, Mode::History, ".", "", {"main", "report"}},
      {{"report", "--", "-x"}, Mode::Report, ".", "", {"-x"}},
  };
  for (const auto& c : cases) {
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
  EXPECT_TRUE(a.Csv && a.FirstParent && a.SkipMissing && !a.Json);
  EXPECT_EQ(a.Threads, 3u);
  // The page: asked for, or meant by an output named .html unless another
  // format is named; a report's output is never a page.
  const struct {
    Strings args;
    bool page;
  } pages[] = {
      {{"--page"}, true},
      {{"-o", "h.html"}, true},
      {{"-o", "h.json"}, false},
      {{"--json", "-o", "h.html"}, false},
      {{"report", "-o", "r.html"}, false},
      {{}, false},
  };
  for (const auto& c : pages) {
    Arguments p;
    ASSERT_TRUE(ParseArguments(c.args, p, error)) << error;
    EXPECT_EQ(p.Page, c.page) << c.args.size();
  }
}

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
  for (const auto& c : cases) {
    Arguments a;
    std::string error;
    EXPECT_FALSE(ParseArguments(c.args, a, error)) << c.error;
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace brindle::history
