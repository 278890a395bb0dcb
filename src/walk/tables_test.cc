#include "walk/tables.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "support/counts.h"

namespace brindle {
namespace {

struct Collected {
  std::string console;
  std::string log;
};

void Count(Tables& tables, const char* name, const char* counts) {
  Metrics file = Metrics::Create(false, name);
  static_cast<Counters&>(file) = test::Counts(counts);
  tables.File(name).Add(file);
}

// The driver's order, seen whole: files with an empty base name first go to
// the opening record; a directory with no module anywhere below writes
// nothing but counts; modules below a directory without files of its own
// give it a summary and no heading; names that differ only in case and
// interleave give rows of their own.
TEST(Tables, TheReportOfAStreamOfSteps) {
  Collected out;
  Tables tables([&out](std::string_view console, std::string_view log) {
    out.console.append(console);
    out.log.append(log);
  });
  tables.Enter(".");
  Count(tables, ".cpp", "total 1 code 1 term 1 chars 2 codechars 1");
  Count(tables, "foo.c", "total 2 blank 2");
  Count(tables, "Foo.cpp", "total 1 comment 1 chars 4");
  Count(tables, "foo.h", "");
  tables.FilesDone();
  tables.Enter("empty");
  tables.FilesDone();
  tables.Leave();
  tables.Enter("up");
  tables.FilesDone();
  tables.Enter("deep");
  Count(tables, "x.c", "total 5 code 3 comment 1 blank 1 term 3 chars 90 codechars 60");
  tables.FilesDone();
  tables.Leave();
  tables.Leave();
  tables.Leave();
  EXPECT_EQ(tables.DirCount(), 4);
  EXPECT_EQ(out.console,
            ": Directory: .\r\n"
            ":                         Total   Code  Commt  Blank  Termn TotChars CodeChar\r\n"
            ": (1)                         1      1      0      0      1        2        1\r\n"
            "\r\n"
            "foo                           2      0      0      2      0        0        0\r\n"
            "Foo                           1      0      1      0      0        4        0\r\n"
            "foo                           0      0      0      0      0        0        0\r\n"
            ": Directory: ." +
                std::string(1, kPathSeparator) + "up" + std::string(1, kPathSeparator) +
                "deep\r\n"
                ":                         Total   Code  Commt  Blank  Termn TotChars CodeChar\r\n"
                "x                             5      3      1      1      3       90       60\r\n"
                ":deep (1)                     5      3      1      1      3       90       60\r\n"
                "\r\n"
                ":up (1)                       5      3      1      1      3       90       60\r\n"
                "\r\n"
                ":. (5)                        9      4      2      3      4       96       61\r\n"
                "\r\n");
  EXPECT_NE(out.log.find("Cmt/CL"), std::string::npos);
}

}  // namespace
}  // namespace brindle
