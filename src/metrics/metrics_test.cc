#include "metrics/metrics.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace brindle {
namespace {

Metrics Counted(bool summary, const std::string& name, int64_t total, int64_t code, int64_t comment,
                int64_t blank, int64_t terminators, int64_t chars, int64_t codeChars) {
  Metrics m = Metrics::Create(summary, name);
  m.TotalLines = total;
  m.CodeLines = code;
  m.CommentLines = comment;
  m.BlankLines = blank;
  m.Terminators = terminators;
  m.TotalChars = chars;
  m.CodeChars = codeChars;
  return m;
}

std::string Sep() { return std::string(1, kPathSeparator); }

TEST(MetricsAdd, SummariesBringTheirMembersOthersCountOnce) {
  Metrics dir = Metrics::Create(true, "lib");
  Metrics module = Counted(false, "foo", 15, 10, 3, 2, 7, 300, 232);
  Metrics sub = Counted(true, "sub", 5, 3, 1, 1, 3, 90, 60);
  sub.Members = 4;
  dir.Add(module);
  dir.Add(sub);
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
  const char* what;
  Metrics record;
  const char* console;  // empty: the record writes nothing
};

TEST(MetricsReport, Rows) {
  auto summary = [](const std::string& name, int64_t members) {
    Metrics m = Counted(true, name, 54, 30, 16, 8, 26, 930, 472);
    m.Members = members;
    return m;
  };
  const RowCase cases[] = {
      {"module", Counted(false, "foo", 15, 10, 3, 2, 7, 300, 232),
       "foo                          15     10      3      2      7      300      232\r\n"},
      {"module of empty files", Counted(false, "empty", 0, 0, 0, 0, 0, 0, 0),
       "empty                         0      0      0      0      0        0        0\r\n"},
      {"summary of the root", summary(".", 4),
       ":. (4)                       54     30     16      8     26      930      472\r\n\r\n"},
      {"summary takes the last path component", summary("." + Sep() + "lib", 1),
       ":lib (1)                     54     30     16      8     26      930      472\r\n\r\n"},
      {"path ending in a separator", summary("src" + Sep(), 2),
       ": (2)                        54     30     16      8     26      930      472\r\n\r\n"},
      {"summary without members", summary(".", 0), ""},
      {"label of exactly 24 characters",
       Counted(false, "abcdefghijklmnopqrstuvwx", 1, 0, 0, 1, 0, 0, 0),
       "abcdefghijklmnopqrstuvwx      1      0      0      1      0        0        0\r\n"},
      {"label of 25 characters pushes the row",
       Counted(false, "abcdefghijklmnopqrstuvwxy", 1, 0, 0, 1, 0, 0, 0),
       "abcdefghijklmnopqrstuvwxy      1      0      0      1      0        0        0\r\n"},
      {"empty base name", Counted(false, "", 1, 1, 0, 0, 1, 2, 1),
       "                              1      1      0      0      1        2        1\r\n"},
      // A number as wide as its field or wider gets one space before it,
      // unless the text before it already ends with one.
      {"wide numbers are written in full, each after a space",
       Counted(false, "big", 1000000, 10000000, 0, 0, 0, 123456789, 1234567890),
       "big                     1000000 10000000      0      0      0 123456789 1234567890\r\n"},
      // A whole operating-system tree holds more than 2^32 characters.
      {"counters beyond 32 bits", Counted(false, "os", 0, 0, 0, 0, 0, 5000000000, 4294967296),
       "os                            0      0      0      0      0 5000000000 4294967296\r\n"},
      {"negative numbers", Counted(false, "neg", -5, 0, 0, 0, -123456, INT64_MIN, -1234567),
       "neg                          -5      0      0      0 -123456 -9223372036854775808 -1234567\r\n"},
      {"a wide first number after a padded label needs no space",
       Counted(false, "m", 10000000, 0, 0, 0, 0, 0, 0),
       "m                       10000000      0      0      0      0        0        0\r\n"},
      {"a wide first number after a full label",
       Counted(false, "abcdefghijklmnopqrstuvwx", 1234567, 0, 0, 0, 0, 0, 0),
       "abcdefghijklmnopqrstuvwx 1234567      0      0      0      0        0        0\r\n"},
      {"a label ending in a space needs none more",
       Counted(false, "abcdefghijklmnopqrstuvw ", 1234567, 0, 0, 0, 0, 0, 0),
       "abcdefghijklmnopqrstuvw 1234567      0      0      0      0        0        0\r\n"},
      {"summary of a tree of 11,234,571 lines",
       [] {
         Metrics m = Counted(true, ".", 11234571, 11234571, 1, 0, 11234571, 22469613, 11235034);
         m.Members = 4;
         return m;
       }(),
       ":. (4)                  11234571 11234571      1      0 11234571 22469613 11235034\r\n\r\n"},
      {"a 30-character label",
       Counted(false, "abcdefghijklmnopqrstuvwxyz0123", 1234567, 7654321, 0, 0, 0, 0, 0),
       "abcdefghijklmnopqrstuvwxyz0123 1234567 7654321      0      0      0        0        0\r\n"},
  };
  for (const RowCase& c : cases) {
    std::string console;
    std::string log;
    c.record.Report(console, log);
    EXPECT_EQ(console, c.console) << c.what;
    if (console.empty()) {
      EXPECT_EQ(log, "") << c.what;
    } else {
      // The log row is the console row with four ratio fields of 7 or
      // more before its line end.
      std::string row = console.substr(0, console.find("\r\n"));
      ASSERT_EQ(log.substr(0, row.size()), row) << c.what;
      EXPECT_GE(log.size(), console.size() + 28) << c.what;
    }
  }
}

TEST(MetricsReport, LogRowCarriesTheRatios) {
  Metrics m = Counted(false, "foo", 15, 10, 3, 2, 7, 300, 232);
  std::string console;
  std::string log;
  m.Report(console, log);
  EXPECT_EQ(log,
            "foo                          15     10      3      2      7      300      232"
            "  0.300  0.133  0.700 23.200\r\n");
}

// A ratio that fills its field gets the same one space as a counter.
TEST(MetricsReport, WideRatiosAreSeparated) {
  struct {
    Metrics record;
    const char* log;
  } cases[] = {
      {Counted(false, "wide", 100, 1, 100, 0, 0, 0, 1),
       "wide                        100      1    100      0      0        0        1"
       " 100.000  0.000  0.000  1.000\r\n"},
      {Counted(false, "wider", 1000, 1, 1000, 0, 1000, 0, 1000),
       "wider                      1000      1   1000      0   1000        0     1000"
       " 1000.000  0.000 1000.000 1000.000\r\n"},
      {Counted(false, "fits", 100, 10, 999, 0, 0, 0, 1),
       "fits                        100     10    999      0      0        0        1"
       " 99.900  0.000  0.000  0.100\r\n"},
  };
  for (auto& c : cases) {
    std::string console;
    std::string log;
    c.record.Report(console, log);
    EXPECT_EQ(log, c.log);
  }
}

}  // namespace
}  // namespace brindle
