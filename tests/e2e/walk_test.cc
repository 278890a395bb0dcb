// The walk, the tables and the failure report, seen from outside: the real
// program on real trees, whole console and whole log compared byte for byte.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "e2e/harness.h"
#include "support/report_text.h"

namespace brindle::e2e {
namespace {

// A code line of n characters, with or without its terminator: n - 1 code
// characters either way.
std::string Code(size_t n, bool terminated = true) {
  // n must be at least 1, since n - 1 is unsigned and would wrap. Code(24) is 23 letters and a
  // semicolon; Code(24, false) is 24 letters, which adds a code line but nothing to the fifth
  // count, the one for semicolons.
  return std::string(n - 1, 'a') + (terminated ? ";" : "a") + "\n";
}
// n must be at least 2, or n - 2 wraps. Comment(19) is two slashes and 17 letters, so n is the
// whole line without its line end, as it enters the character count.
std::string Comment(size_t n) { return "//" + std::string(n - 2, 'c') + "\n"; }
// Zero or fewer times gives an empty text.
std::string Repeat(const std::string& line, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += line;
  return text;
}

using report::kHeader;
using report::kLogHeader;

// The tree of the worked example: the root holds foo.cpp, foo.h and bar.c,
// empty holds only deep with x.c, lib holds util.cpp and util.hpp.
void WriteExampleTree(const TempTree& tree) {
  // The lengths are chosen so that foo comes to round sums. Here 7 * 24 + 19 = 187 characters, 7 *
  // 23 = 161 of them code, in 9 lines with the blank one.
  tree.Write("foo.cpp", Repeat(Code(24), 7) + Comment(19) + "\n");
  // No line here ends in a semicolon, so foo keeps the 7 statements of foo.cpp while its code
  // lines rise to 10. This file adds 74 + 39 = 113 characters, giving 300, and 24 + 23 + 24 = 71
  // code characters, giving 232.
  tree.Write("foo.h", Code(25, false) + Code(24, false) + Code(25, false) + Comment(19) +
                          Comment(20) + "\n");
  // Comments and blank lines only: 4 * 37 + 4 * 38 = 300 characters and no code, which makes every
  // ratio over code lines Nan in the log.
  tree.Write("bar.c", Repeat(Comment(37), 4) + Repeat(Comment(38), 4) + "\n\n");
  // The directory empty gets no file of its own, so the report must show a total for it without a
  // heading or a table.
  tree.Write("empty/deep/x.c", Repeat(Code(21), 3) + Comment(27) + "\n");
  // With util.hpp this is one module: 202 + 38 = 240 characters, 176 + 4 = 180 of them code, and
  // 18 + 6 = 24 lines.
  tree.Write("lib/util.cpp", Repeat(Code(12), 16) + Comment(10) + "\n");
  tree.Write("lib/util.hpp", Code(5, false) + Comment(11) + Comment(11) + Comment(11) + "\n\n");
}

TEST(Walk, WorkedExampleRecursive) {
  TempTree tree;
  WriteExampleTree(tree);
  RunResult r = RunBrindle(tree.path(), {"/S"});
  EXPECT_EQ(r.status, 0);
  // The number in parentheses counts modules, not files: six files make the four modules bar, foo,
  // x and util. A total includes the directories below it, so the root's row comes last and its 54
  // lines are 10 + 15 + 5 + 24. The four directories scanned include the root and empty.
  EXPECT_EQ(
      r.out,
      ConsoleBanner() +
          Lines(R"(: Home Directory is .

: Directory: .
)" + std::string(kHeader) +
                R"(bar                          10      0      8      2      0      300        0
foo                          15     10      3      2      7      300      232
: Directory: .{/}empty{/}deep
)" + kHeader + R"(x                             5      3      1      1      3       90       60
:deep (1)                     5      3      1      1      3       90       60

:empty (1)                    5      3      1      1      3       90       60

: Directory: .{/}lib
)" + kHeader + R"(util                         24     17      4      3     16      240      180
:lib (1)                     24     17      4      3     16      240      180

:. (4)                       54     30     16      8     26      930      472

: Directories scanned: 4
: === Brindle done.
)"));
  EXPECT_EQ(
      r.log,
      LogBanner() +
          Lines(
              R"(: Home Directory is .

: Directory: .
)" + std::string(kLogHeader) +
              R"(bar                          10      0      8      2      0      300        0    Nan  0.200    Nan    Nan
foo                          15     10      3      2      7      300      232  0.300  0.133  0.700 23.200
: Directory: .{/}empty{/}deep
)" + kLogHeader +
              R"(x                             5      3      1      1      3       90       60  0.333  0.200  1.000 20.000
:deep (1)                     5      3      1      1      3       90       60  0.333  0.200  1.000 20.000

:empty (1)                    5      3      1      1      3       90       60  0.333  0.200  1.000 20.000

: Directory: .{/}lib
)" + kLogHeader +
              R"(util                         24     17      4      3     16      240      180  0.235  0.125  0.941 10.588
:lib (1)                     24     17      4      3     16      240      180  0.235  0.125  0.941 10.588

:. (4)                       54     30     16      8     26      930      472  0.533  0.148  0.867 15.733

: Directories scanned: 4
: === Brindle done.
)"));
}

TEST(Walk, WithoutRecursionOnlyTheRootIsScanned) {
  TempTree tree;
  WriteExampleTree(tree);
  RunResult r = RunBrindle(tree.path());
  EXPECT_EQ(r.status, 0);
  // The same tree without /S: the root's total covers only bar and foo, 10 + 15 = 25 lines, and
  // one directory is counted.
  EXPECT_EQ(
      r.out,
      ConsoleBanner() +
          Lines(R"(: Home Directory is .

: Directory: .
)" + std::string(kHeader) +
                R"(bar                          10      0      8      2      0      300        0
foo                          15     10      3      2      7      300      232
:. (2)                       25     10     11      4      7      600      232

: Directories scanned: 1
: === Brindle done.
)"));
}

// Totals of eight digits and more: a number as wide as its field gets one
// space before it, so the figures of a big tree can still be told apart,
// while a short label still pads to 24 characters.
TEST(Walk, NumbersThatFillTheirFieldAreSeparated) {
  TempTree tree;
  // Eight digits in a field of seven. Each line has two characters, one of them code, so the
  // character count is twice the line count.
  tree.Write("m.c", Repeat("x;\n", 10000000));
  // Seven digits fill the field exactly, the smallest number that needs the extra space. The first
  // count needs none, because it follows the padding of the label.
  tree.Write("n.c", Repeat("x;\n", 1000000));
  // One line of 473 characters: a code piece of 465 and a comment.
  tree.Write("o.c", Repeat("x;\n", 234570) + std::string(464, 'a') + "; //ccccc\n");
  // An empty file is still a module: it gets a row of zeros and is one of the 4 in the total.
  tree.Write("p.c", "");
  RunResult r = RunBrindle(tree.path());
  EXPECT_EQ(r.status, 0);
  // The last line of o.c counts both as code and as a comment, so line kinds need not add up to
  // the lines. Its 473 characters give 2 * 234570 + 473 = 469613, and its 464 letters give 234570
  // + 464 = 235034 code characters.
  EXPECT_EQ(
      r.out,
      ConsoleBanner() +
          Lines(
              R"(: Home Directory is .

: Directory: .
)" + std::string(kHeader) +
              R"(m                       10000000 10000000      0      0 10000000 20000000 10000000
n                       1000000 1000000      0      0 1000000  2000000  1000000
o                        234571 234571      1      0 234571   469613   235034
p                             0      0      0      0      0        0        0
:. (4)                  11234571 11234571      1      0 11234571 22469613 11235034

: Directories scanned: 1
: === Brindle done.
)"));
  // For p all four ratios are Nan, as even blank lines per line is 0/0. For o the last one is
  // 235034 / 234571, which rounds to 1.002.
  EXPECT_EQ(
      r.log,
      LogBanner() +
          Lines(
              R"(: Home Directory is .

: Directory: .
)" + std::string(kLogHeader) +
              R"(m                       10000000 10000000      0      0 10000000 20000000 10000000  0.000  0.000  1.000  1.000
n                       1000000 1000000      0      0 1000000  2000000  1000000  0.000  0.000  1.000  1.000
o                        234571 234571      1      0 234571   469613   235034  0.000  0.000  1.000  1.002
p                             0      0      0      0      0        0        0    Nan    Nan    Nan    Nan
:. (4)                  11234571 11234571      1      0 11234571 22469613 11235034  0.000  0.000  1.000  1.000

: Directories scanned: 1
: === Brindle done.
)"));
}

// Without a module there is no heading, no table and no total row, so the console and the log
// share this text after their banners.
const char kEmptyRun[] = R"(: Home Directory is .

: Directories scanned: 1
: === Brindle done.
)";

// The text in notes.txt would count as code if it were read; its extension keeps it out.
TEST(Walk, DirectoryWithoutSourceFiles) {
  TempTree tree;
  tree.Write("notes.txt", "int x;\n");
  tree.Write("Makefile", "all:\n");
  RunResult r = RunBrindle(tree.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, ConsoleBanner() + Lines(kEmptyRun));
  EXPECT_EQ(r.log, LogBanner() + Lines(kEmptyRun));
}

TEST(Walk, RunningTwiceKeepsOnlyTheSecondRunInTheLog) {
  TempTree tree;
  // Longer than any report of this tree, so an old log that was overwritten but not truncated
  // would show its tail.
  tree.Write("brindle.log", std::string(100000, 'x'));
  RunBrindle(tree.path());
  RunResult r = RunBrindle(tree.path());
  EXPECT_EQ(r.log, LogBanner() + Lines(kEmptyRun));
}

TEST(Walk, SilentDirectoriesAreCountedButWriteNothing) {
  TempTree tree;
  tree.MakeDir("a/b/c");
  tree.Write("a/readme", "text\n");
  tree.Write("z/only.txt", "text\n");
  RunResult r = RunBrindle(tree.path(), {"/s"});
  // The five are the root, a, a/b, a/b/c and z. Here the switch is given in lower case and
  // recurses as /S does.
  EXPECT_EQ(r.out, ConsoleBanner() + Lines(R"(: Home Directory is .

: Directories scanned: 5
: === Brindle done.
)"));
}

// Names with a ".", or beginning with one, are not walked; nor is a file
// without an extension.
TEST(Walk, OnlyDirectoriesWithoutADotAreWalked) {
  TempTree tree;
  tree.Write("old.src/a.c", "x;\n");
  tree.Write(".git/b.c", "x;\n");
  tree.Write("noext", "x;\n");
  tree.Write("src/c.c", "x;\n");
  RunResult r = RunBrindle(tree.path(), {"/S"});
  // Every file holds the same line, so one wrongly picked up would raise the totals. The root has
  // no heading of its own, since noext is not listed, but still gets its total row.
  EXPECT_EQ(
      r.out,
      ConsoleBanner() +
          Lines(R"(: Home Directory is .

: Directory: .{/}src
)" + std::string(kHeader) +
                R"(c                             1      1      0      0      1        2        1
:src (1)                      1      1      0      0      1        2        1

:. (1)                        1      1      0      0      1        2        1

: Directories scanned: 2
: === Brindle done.
)"));
}

// Modules are cut where the base name changes byte for byte, while the list
// is sorted by collation: names that differ in case interleave.
TEST(Walk, ModulesOfNamesThatDifferInCaseInterleave) {
  TempTree tree;
  tree.Write("foo.c", "x;\n");
  tree.Write("Foo.cpp", "yy;\n");
  tree.Write("foo.h", "zzz;\n");
  RunResult r = RunBrindle(tree.path());
  // The three lengths tell the rows apart: foo.c has 1 code character, Foo.cpp 2, foo.h 3. Foo
  // sorts between the other two, so foo is cut twice and the total says 3 modules.
  EXPECT_EQ(
      r.out,
      ConsoleBanner() +
          Lines(R"(: Home Directory is .

: Directory: .
)" + std::string(kHeader) +
                R"(foo                           1      1      0      0      1        2        1
Foo                           1      1      0      0      1        3        2
foo                           1      1      0      0      1        4        3
:. (3)                        3      3      0      0      3        9        6

: Directories scanned: 1
: === Brindle done.
)"));
}

// U+0130 (I with dot above) takes the accent of its lowercase form, i, so
// it sorts before i grave (U+00EC): files and sub-directories alike.
TEST(Walk, DottedCapitalISortsBeforeIGrave) {
  if (CurrentTarget().windows) GTEST_SKIP() << "the Windows build sorts by the system's collation";
  // In UTF-8 the bytes C4 B0 come after C3 AC, so a plain byte sort would give the opposite order
  // and fail here.
  const std::string dotted = "\xC4\xB0";
  const std::string grave = "\xC3\xAC";
  TempTree tree;
  tree.Write(grave + ".c", "x;\n");
  tree.Write(dotted + ".c", "yy;\n");
  tree.Write(grave + "/a.c", "x;\n");
  tree.Write(dotted + "/a.c", "yy;\n");
  RunResult r = RunBrindle(tree.path(), {"/S"});
  // Labels pad by bytes: each of these letters is two.
  auto row = [](const std::string& label, const char* fields) {
    // The label may hold at most 24 bytes, or the unsigned subtraction wraps.
    return label + std::string(24 - label.size(), ' ') + fields + "\n";
  };
  const char kX[] = "      1      1      0      0      1        2        1";
  const char kY[] = "      1      1      0      0      1        3        2";
  // The row with 3 characters belongs to the dotted letter, the one with 2 to the grave. Both
  // appear once as a file and once as a directory, so the total is 2 * (3 + 2) = 10 characters in
  // 4 modules.
  EXPECT_EQ(
      r.out,
      ConsoleBanner() +
          Lines(": Home Directory is .\n\n: Directory: .\n" + std::string(kHeader) +
                row(dotted, kY) + row(grave, kX) + ": Directory: .{/}" + dotted + "\n" + kHeader +
                row("a", kY) + row(":" + dotted + " (1)", kY) + "\n" + ": Directory: .{/}" + grave +
                "\n" + kHeader + row("a", kX) + row(":" + grave + " (1)", kX) + "\n" +
                row(":. (4)", "      4      4      0      0      4       10        6") +
                "\n: Directories scanned: 3\n: === Brindle done.\n"));
}

TEST(Walk, ModuleOfSeveralFilesAndModuleOfEmptyFiles) {
  TempTree tree;
  tree.Write("a.c", "x;\n");
  tree.Write("a.h", "y;\n");
  tree.Write("b.c", "");
  tree.Write("b.h", "");
  RunResult r = RunBrindle(tree.path());
  EXPECT_EQ(
      r.out,
      ConsoleBanner() +
          Lines(R"(: Home Directory is .

: Directory: .
)" + std::string(kHeader) +
                R"(a                             2      2      0      0      2        4        2
b                             0      0      0      0      0        0        0
:. (2)                        2      2      0      0      2        4        2

: Directories scanned: 1
: === Brindle done.
)"));
  // This searches the raw log, which did not pass through Lines, so the CR LF is spelled out.
  EXPECT_NE(
      r.log.find("b                             0      0      0      0      0        0        0"
                 "    Nan    Nan    Nan    Nan\r\n"),
      std::string::npos);
}

// POSIX has no hidden attribute, so a file named .cpp is listed; its base
// name is empty, and as the first entry it fills the opening record.
TEST(Walk, FileWithEmptyBaseNameFirst) {
  if (CurrentTarget().windows) GTEST_SKIP() << "dot-files are hidden on Windows";
  TempTree tree;
  tree.Write(".cpp", "x;\n");
  tree.Write("a.c", "yy;\n");
  RunResult r = RunBrindle(tree.path());
  // The nameless module is printed in the form of a directory total, a colon, a count and a blank
  // line after it, yet it still counts as one of the 2 modules below.
  EXPECT_EQ(
      r.out,
      ConsoleBanner() +
          Lines(R"(: Home Directory is .

: Directory: .
)" + std::string(kHeader) +
                R"(: (1)                         1      1      0      0      1        2        1

a                             1      1      0      0      1        3        2
:. (2)                        2      2      0      0      2        5        3

: Directories scanned: 1
: === Brindle done.
)"));
}

TEST(Walk, PatternsThatOverlapFindEachFileOnce) {
  TempTree tree;
  tree.Write("x.c", "x;\n");
  tree.Write("Y.C", "yy;\n");
  RunResult r = RunBrindle(tree.path(), {"files=*.c;*.C;*.c"});
  // A file listed once per matching pattern would show doubled counts or a second row; x.c matches
  // the first and the last pattern alike.
  EXPECT_EQ(
      r.out,
      ConsoleBanner() +
          Lines(R"(: Home Directory is .

: Directory: .
)" + std::string(kHeader) +
                R"(x                             1      1      0      0      1        2        1
Y                             1      1      0      0      1        3        2
:. (2)                        2      2      0      0      2        5        3

: Directories scanned: 1
: === Brindle done.
)"));
}

// A pipe that nobody writes would block a reader forever; it is not listed.
TEST(Walk, PipeNamedLikeASourceIsSkipped) {
  if (CurrentTarget().windows) GTEST_SKIP() << "POSIX only";
  TempTree tree;
  tree.Fifo("x.c");
  RunOptions options;
  // A reader stuck on the pipe then fails this test instead of hanging the suite.
  options.timeoutSeconds = 20;
  RunResult r = RunBrindle(tree.path(), options);
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.out, ConsoleBanner() + Lines(kEmptyRun));
}

TEST(Walk, LinkedDirectoriesAreNotWalkedSoACycleEnds) {
  // Wine shows a Unix link as a reparse point, which the Windows build does not
  // walk either: both builds give this report.
  TempTree tree;
  tree.Write("sub/a.c", "x;\n");
  // This link leads back to the root, so following it would never end. The next one, loop, makes
  // no cycle but would count a.c a second time.
  tree.Link("sub/up", "..");
  tree.Link("loop", "sub");
  // A link to a file is counted like the file.
  tree.Link("link.c", "sub/a.c");
  RunOptions options;
  options.args = {"/S"};
  options.timeoutSeconds = 20;
  RunResult r = RunBrindle(tree.path(), options);
  EXPECT_FALSE(r.timedOut);
  // Two directories scanned, the root and sub: neither up nor loop is entered or counted.
  EXPECT_EQ(
      r.out,
      ConsoleBanner() +
          Lines(R"(: Home Directory is .

: Directory: .
)" + std::string(kHeader) +
                R"(link                          1      1      0      0      1        2        1
: Directory: .{/}sub
)" + kHeader + R"(a                             1      1      0      0      1        2        1
:sub (1)                      1      1      0      0      1        2        1

:. (2)                        2      2      0      0      2        4        2

: Directories scanned: 2
: === Brindle done.
)"));
}

TEST(Failure, UnreadableFileEndsTheRunWithTheReport) {
  if (CurrentTarget().windows) GTEST_SKIP() << "permissions differ on Windows";
  TempTree tree;
  tree.Mode("", 0777);
  tree.Write("a.c", "x;\n");
  tree.Write("b.c", "y;\n");
  tree.Mode("b.c", 0);
  RunOptions options;
  // Root may read a file whatever its mode, so the run needs a user whom mode 0 stops.
  options.asUnprivileged = true;
  RunResult r = RunBrindle(tree.path(), options);
  EXPECT_EQ(r.status, 1);
  // The row of a is complete before b.c is opened, so it stays in both outputs. The log's row has
  // ratios too, so this text serves the console only.
  const std::string before =
      Lines(R"(: Home Directory is .

: Directory: .
)" + std::string(kHeader) +
            R"(a                             1      1      0      0      1        2        1
)");
  EXPECT_EQ(r.out,
            ConsoleBanner() + before + Lines(R"(Exception EInOutError in module brindle at 00401050.
File access denied.

)"));
  // The log simply stops after the last finished row: the failure report goes to the console, and
  // neither output gets a total or the closing lines.
  EXPECT_EQ(
      r.log,
      LogBanner() +
          Lines(
              R"(: Home Directory is .

: Directory: .
)" + std::string(kLogHeader) +
              R"(a                             1      1      0      0      1        2        1  0.000  0.000  1.000  1.000
)"));
}

TEST(Failure, LogThatCannotBeCreatedLeavesOnlyTheReport) {
  TempTree tree;
  // A directory in the log's place makes creating it fail for any user, root included, without
  // changing permissions.
  tree.MakeDir("brindle.log");
  tree.Write("a.c", "x;\n");
  RunResult r = RunBrindle(tree.path());
  EXPECT_EQ(r.status, 1);
  // Not even the banner is printed, so the log must be created before the first console output.
  EXPECT_EQ(r.out, Lines(R"(Exception EInOutError in module )" + CurrentTarget().programName +
                         R"( at 00401010.
File access denied.

)"));
}

}  // namespace
}  // namespace brindle::e2e
