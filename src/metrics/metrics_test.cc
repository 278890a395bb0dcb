/*
 * Checks how a record rolls others up and how it writes its row. The Add test sums a module and a
 * summary into a directory. The Rows test runs a table of records through Report and compares the
 * console text exactly, but the log only by its start and length; the last two tests compare whole
 * log rows, ratios included. Expected rows are written out in full, so a change of a column's
 * width or of the spacing breaks them.
 */
#include "metrics/metrics.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "support/counts.h"

namespace brindle {
namespace {

// The cast assigns the seven counters and leaves the name and kind alone. Members stays 0, so a
// summary made here writes no row until the test sets it.
Metrics Counted(bool summary, const std::string& name, const Counters& counts) {
  Metrics m = Metrics::Create(summary, name);
  static_cast<Counters&>(m) = counts;
  return m;
}

// The separator of this build, which Report cuts names at by default. It is a string because "." +
// a char would move a pointer and not join text.
std::string Sep() { return std::string(1, kPathSeparator); }

TEST(MetricsAdd, SummariesBringTheirMembersOthersCountOnce) {
  Metrics dir = Metrics::Create(true, "lib");
  Metrics module =
      Counted(false, "foo",
              test::Counts("total 15 code 10 comment 3 blank 2 term 7 chars 300 codechars 232"));
  Metrics sub = Counted(
      true, "sub", test::Counts("total 5 code 3 comment 1 blank 1 term 3 chars 90 codechars 60"));
  // A summary stands for its members and not for itself, so this 4 is what it adds to the
  // directory.
  sub.Members = 4;
  dir.Add(module);
  dir.Add(sub);
  // 1 for the module, whose own Members is 0 and not looked at, and 4 from the summary.
  EXPECT_EQ(dir.Members, 5);
  EXPECT_EQ(dir.TotalLines, 20);
  EXPECT_EQ(dir.CodeLines, 13);
  EXPECT_EQ(dir.CommentLines, 4);
  EXPECT_EQ(dir.BlankLines, 3);
  EXPECT_EQ(dir.Terminators, 10);
  EXPECT_EQ(dir.TotalChars, 390);
  EXPECT_EQ(dir.CodeChars, 292);
}

struct RowCase {
  // Printed when a check fails, to tell which row of the table it was.
  const char* what;
  Metrics record;
  const char* console;  // empty: the record writes nothing
};

TEST(MetricsReport, Rows) {
  auto summary = [](const std::string& name, int64_t members) {
    Metrics m = Counted(
        true, name,
        test::Counts("total 54 code 30 comment 16 blank 8 term 26 chars 930 codechars 472"));
    // Given 0, Report returns before it writes anything, which one case below relies on.
    m.Members = members;
    return m;
  };
  // A row is the label padded to 24 characters, five fields of 7 and two of 9, so 77 characters
  // when everything fits. A longer label is not cut: 25 characters move the rest by one. Summaries
  // end in a second CR LF, the blank line after their table. A name that ends in a separator
  // leaves an empty label, hence ": (2)".
  const RowCase cases[] = {
      {"module",
       Counted(false, "foo",
               test::Counts("total 15 code 10 comment 3 blank 2 term 7 chars 300 codechars 232")),
       "foo                          15     10      3      2      7      300      232\r\n"},
      {"module of empty files", Counted(false, "empty", Counters{}),
       "empty                         0      0      0      0      0        0        0\r\n"},
      {"summary of the root", summary(".", 4),
       ":. (4)                       54     30     16      8     26      930      472\r\n\r\n"},
      {"summary takes the last path component", summary("." + Sep() + "lib", 1),
       ":lib (1)                     54     30     16      8     26      930      472\r\n\r\n"},
      {"path ending in a separator", summary("src" + Sep(), 2),
       ": (2)                        54     30     16      8     26      930      472\r\n\r\n"},
      {"summary without members", summary(".", 0), ""},
      {"label of exactly 24 characters",
       Counted(false, "abcdefghijklmnopqrstuvwx", test::Counts("total 1 blank 1")),
       "abcdefghijklmnopqrstuvwx      1      0      0      1      0        0        0\r\n"},
      {"label of 25 characters pushes the row",
       Counted(false, "abcdefghijklmnopqrstuvwxy", test::Counts("total 1 blank 1")),
       "abcdefghijklmnopqrstuvwxy      1      0      0      1      0        0        0\r\n"},
      {"empty base name",
       Counted(false, "", test::Counts("total 1 code 1 term 1 chars 2 codechars 1")),
       "                              1      1      0      0      1        2        1\r\n"},
      // A number as wide as its field or wider gets one space before it,
      // unless the text before it already ends with one.
      {"wide numbers are written in full, each after a space",
       Counted(false, "big",
               test::Counts("total 1000000 code 10000000 chars 123456789 codechars 1234567890")),
       "big                     1000000 10000000      0      0      0 123456789 1234567890\r\n"},
      // A whole operating-system tree holds more than 2^32 characters.
      {"counters beyond 32 bits",
       Counted(false, "os", test::Counts("chars 5000000000 codechars 4294967296")),
       "os                            0      0      0      0      0 5000000000 4294967296\r\n"},
      {"negative numbers",
       Counted(false, "neg",
               test::Counts("total -5 term -123456 chars -9223372036854775808 codechars -1234567")),
       "neg                          -5      0      0      0 -123456 -9223372036854775808 -1234567\r\n"},
      {"a wide first number after a padded label needs no space",
       Counted(false, "m", test::Counts("total 10000000")),
       "m                       10000000      0      0      0      0        0        0\r\n"},
      {"a wide first number after a full label",
       Counted(false, "abcdefghijklmnopqrstuvwx", test::Counts("total 1234567")),
       "abcdefghijklmnopqrstuvwx 1234567      0      0      0      0        0        0\r\n"},
      {"a label ending in a space needs none more",
       Counted(false, "abcdefghijklmnopqrstuvw ", test::Counts("total 1234567")),
       "abcdefghijklmnopqrstuvw 1234567      0      0      0      0        0        0\r\n"},
      {"summary of a tree of 11,234,571 lines",
       [] {
         // Built in a lambda called on the spot, because Members has to be set after Counted. The
         // first 8-digit total is wider than its field of 7 but follows the label's padding, so it
         // gets no space; the second follows a digit and gets one.
         Metrics m = Counted(
             true, ".",
             test::Counts(
                 "total 11234571 code 11234571 comment 1 term 11234571 chars 22469613 codechars 11235034"));
         m.Members = 4;
         return m;
       }(),
       ":. (4)                  11234571 11234571      1      0 11234571 22469613 11235034\r\n\r\n"},
      {"a 30-character label",
       Counted(false, "abcdefghijklmnopqrstuvwxyz0123", test::Counts("total 1234567 code 7654321")),
       "abcdefghijklmnopqrstuvwxyz0123 1234567 7654321      0      0      0        0        0\r\n"},
  };
  for (const RowCase& c : cases) {
    std::string console;
    std::string log;
    c.record.Report(console, log);
    EXPECT_EQ(console, c.console) << c.what;
    // A record that writes nothing must leave both texts empty, not just the console.
    if (console.empty()) {
      EXPECT_EQ(log, "") << c.what;
    } else {
      // The log row is the console row with four ratio fields of 7 or
      // more before its line end.
      std::string row = console.substr(0, console.find("\r\n"));
      // `row` stops at the first CR LF, so a summary's blank line is not part of the comparison. A
      // mismatch ends the whole test here, and later cases are not run.
      ASSERT_EQ(log.substr(0, row.size()), row) << c.what;
      // Both texts have the same line ends, so the difference in length is the ratios alone: 4 * 7
      // = 28, and more where a ratio is wider or gets a space.
      EXPECT_GE(log.size(), console.size() + 28) << c.what;
    }
  }
}

TEST(MetricsReport, LogRowCarriesTheRatios) {
  Metrics m =
      Counted(false, "foo",
              test::Counts("total 15 code 10 comment 3 blank 2 term 7 chars 300 codechars 232"));
  std::string console;
  std::string log;
  m.Report(console, log);
  // The ratios are 3/10, 2/15, 7/10 and 232/10. Each has three decimals and is padded on the left
  // to 7 characters, so 2/15 is "  0.133" and 23.200 gets a single space.
  EXPECT_EQ(log,
            "foo                          15     10      3      2      7      300      232"
            "  0.300  0.133  0.700 23.200\r\n");
}

// A ratio that fills its field gets the same one space as a counter.
TEST(MetricsReport, WideRatiosAreSeparated) {
  // 100/1 is "100.000", exactly 7 characters with no padding of its own, so one space is put
  // before it; "1000.000" has 8 and gets one too. 999/10 is " 99.900", whose padding already
  // separates it, so no second space may appear.
  struct {
    Metrics record;
    const char* log;
  } cases[] = {
      {Counted(false, "wide", test::Counts("total 100 code 1 comment 100 codechars 1")),
       "wide                        100      1    100      0      0        0        1"
       " 100.000  0.000  0.000  1.000\r\n"},
      {Counted(false, "wider",
               test::Counts("total 1000 code 1 comment 1000 term 1000 codechars 1000")),
       "wider                      1000      1   1000      0   1000        0     1000"
       " 1000.000  0.000 1000.000 1000.000\r\n"},
      {Counted(false, "fits", test::Counts("total 100 code 10 comment 999 codechars 1")),
       "fits                        100     10    999      0      0        0        1"
       " 99.900  0.000  0.000  0.100\r\n"},
  };
  for (auto& c : cases) {
    std::string console;
    std::string log;
    // `console` is needed for the call but not checked; the label at the start of the log row
    // tells which case failed.
    c.record.Report(console, log);
    EXPECT_EQ(log, c.log);
  }
}

}  // namespace
}  // namespace brindle
