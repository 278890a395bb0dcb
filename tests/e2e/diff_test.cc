// brindle-diff on what brindle really wrote: the program under test counts
// two trees, then brindle-diff of the same build compares the two reports.
// Under Wine that is the Windows pair, and the native programs meet the
// Windows ones' reports too.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "e2e/harness.h"

namespace brindle::e2e {
namespace {

std::string DiffProgram() { return CompanionProgram("brindle-diff"); }

RunResult RunDiff(const TempTree& tree, std::vector<std::string> args, bool native = false,
                  const std::string& stdinPath = "") {
  RunOptions options;
  options.program = native ? BRINDLE_DEFAULT_DIFF : DiffProgram();
  options.native = native;
  options.args = std::move(args);
  options.stdinPath = stdinPath;
  return RunBrindle(tree.path(), options);
}

// A message line as the program under test ends it on standard error.
std::string Message(const std::string& text) {
  return text + (CurrentTarget().windows ? "\r\n" : "\n");
}

// Counts the directory `root` of the tree with /S and keeps its log as
// `log` (and its console output as `console`, when named). `native`: the
// native brindle, whatever the program under test is.
void Count(const TempTree& tree, const std::string& root, const std::string& log,
           const std::string& console = "", bool native = false) {
  RunOptions options;
  options.args = {"/S", "root=" + root};
  if (!console.empty()) options.stdoutPath = tree.At(console);
  if (native) {
    options.program = BRINDLE_DEFAULT_BIN;
    options.native = true;
  }
  RunResult r = RunBrindle(tree.path(), options);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  tree.Write(log, r.log);
}

// What a comparison of old.log and new.log, of the roots v1 and v2, starts
// with, up to the root's counters.
const std::string kVersionsHeading =
    ": === brindle-diff\n: Before: old.log, root v1\n: After:  new.log, root v2\n\n"
    ":                         Total   Code  Commt  Blank  Termn TotChars CodeChar Cmt/CL\n";

// Counts v1 and v2 of the tree, keeping their logs as old.log and new.log,
// and compares them.
RunResult CompareVersions(const TempTree& tree,
                          std::vector<std::string> args = {"old.log", "new.log"}) {
  Count(tree, "v1", "old.log");
  Count(tree, "v2", "new.log");
  return RunDiff(tree, std::move(args));
}

std::string Repeat(const std::string& line, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += line;
  return text;
}

// Two versions of a tree: main grew and gained a header, gone.c went and
// new.c came, util stayed, old went and fresh came, src/net moved to lib/net.
void WriteVersions(const TempTree& tree) {
  tree.Write("v1/main.c", Repeat("x;\n", 3));
  tree.Write("v1/gone.c", "x;\n");
  tree.Write("v1/util/u.c", "// u\nx;\n");
  tree.Write("v1/old/x.c", "x;\n");
  tree.Write("v1/src/net/tcp.c", Repeat("tcp;\n", 2));
  tree.Write("v2/main.c", Repeat("x;\n", 5));
  tree.Write("v2/main.h", "// m\n");
  tree.Write("v2/new.c", "x;\n");
  tree.Write("v2/util/u.c", "// u\nx;\n");
  tree.Write("v2/fresh/y.c", "yy;\n");
  tree.Write("v2/lib/net/tcp.c", Repeat("tcp;\n", 2));
}

TEST(Diff, AddedRemovedChangedAndMoved) {
  TempTree tree;
  WriteVersions(tree);
  RunResult r = CompareVersions(tree);
  EXPECT_EQ(r.status, 1) << r.err;
  // Only main and util/u of each version's five modules are in both.
  EXPECT_EQ(r.err, Message("brindle-diff: warning: few paths in common: only 2 of the 5 modules "
                           "of the smaller report are in the other (roots v1 and v2)"));
  // What only the old tree has follows what it followed there: old and src
  // came before util, the first directory both trees have.
  EXPECT_EQ(
      r.out,
      Lines(kVersionsHeading +
            R"(before                        9      8      1      0      8       24       12  0.125
after                        12     10      2      0     10       33       15  0.200
change                       +3     +2     +1      0     +2       +9       +3

: Largest changes by Total:
:                         Total   Code  Commt  Blank  Termn TotChars CodeChar
main                         +3     +2     +1      0     +2       +8       +2 changed
src                          -2     -2      0      0     -2       -8       -6 removed, 1 module
lib                          +2     +2      0      0     +2       +8       +6 added, 1 module
gone                         -1     -1      0      0     -1       -2       -1 removed
new                          +1     +1      0      0     +1       +2       +1 added
old                          -1     -1      0      0     -1       -2       -1 removed, 1 module
fresh                        +1     +1      0      0     +1       +3       +2 added, 1 module

: Directory: .
:                         Total   Code  Commt  Blank  Termn TotChars CodeChar
gone                         -1     -1      0      0     -1       -2       -1 removed
main                         +3     +2     +1      0     +2       +8       +2 changed
new                          +1     +1      0      0     +1       +2       +1 added
: Directory: old
:                         Total   Code  Commt  Blank  Termn TotChars CodeChar
x                            -1     -1      0      0     -1       -2       -1 removed
:old                         -1     -1      0      0     -1       -2       -1 removed

: Directory: src/net
:                         Total   Code  Commt  Blank  Termn TotChars CodeChar
tcp                          -2     -2      0      0     -2       -8       -6 removed
:net                         -2     -2      0      0     -2       -8       -6 removed

:src                         -2     -2      0      0     -2       -8       -6 removed

: Directory: fresh
:                         Total   Code  Commt  Blank  Termn TotChars CodeChar
y                            +1     +1      0      0     +1       +3       +2 added
:fresh                       +1     +1      0      0     +1       +3       +2 added

: Directory: lib/net
:                         Total   Code  Commt  Blank  Termn TotChars CodeChar
tcp                          +2     +2      0      0     +2       +8       +6 added
:net                         +2     +2      0      0     +2       +8       +6 added

:lib                         +2     +2      0      0     +2       +8       +6 added

:.                           +3     +2     +1      0     +2       +9       +3 changed

: Modules: 1 changed, 3 added, 3 removed
)"));
}

// The heading and the root's totals of two reports of `total` lines of "x;"
// each, and the closing line: what a comparison without rows shows.
std::string NoRows(const std::string& before, const std::string& after, const std::string& root,
                   const std::string& counts, const std::string& ratio) {
  return Lines(": === brindle-diff\n: Before: " + before + ", root " + root +
               "\n: After:  " + after + ", root " + root +
               "\n\n:                         Total   Code  Commt  Blank  Termn TotChars CodeChar "
               "Cmt/CL\nbefore                  " +
               counts + ratio + "\nafter                   " + counts + ratio +
               "\nchange                        0      0      0      0      0        0        0\n\n"
               ": Modules: 0 changed, 0 added, 0 removed\n");
}

const char kV1Counts[] = "      9      8      1      0      8       24       12";

// The log and the console capture of one run, and either from standard
// input, describe the same counts.
TEST(Diff, IdenticalReports) {
  TempTree tree;
  WriteVersions(tree);
  Count(tree, "v1", "brindle1.log", "console.txt");
  const struct {
    std::vector<std::string> args;
    std::string stdinPath;
    std::string before, after;
  } cases[] = {
      {{"brindle1.log", "brindle1.log"}, "", "brindle1.log", "brindle1.log"},
      {{"brindle1.log", "console.txt"}, "", "brindle1.log", "console.txt"},
      {{"-", "brindle1.log"}, tree.At("console.txt"), "standard input", "brindle1.log"},
  };
  for (const auto& c : cases) {
    RunResult r = RunDiff(tree, c.args, false, c.stdinPath);
    EXPECT_EQ(r.status, 0) << c.args[1] << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, NoRows(c.before, c.after, "v1", kV1Counts, "  0.125")) << c.args[1];
  }
}

// A root given by another name, or written by the other build, matches: paths
// are compared below each report's root.
TEST(Diff, WindowsAndPosixReportsOfOneTree) {
  if (!CurrentTarget().windows) GTEST_SKIP() << "needs the Windows build under Wine";
  TempTree tree;
  WriteVersions(tree);
  Count(tree, "v1", "windows.log");
  Count(tree, "v1", "posix.log", "", true);
  for (const bool native : {false, true}) {
    RunResult r = RunDiff(tree, {"posix.log", "windows.log"}, native);
    EXPECT_EQ(r.status, 0) << native << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, NoRows("posix.log", "windows.log", "v1", kV1Counts, "  0.125")) << native;
  }
}

TEST(Diff, Json) {
  TempTree tree;
  // Files whose seven counters differ from each other, and so do their
  // directories' sums, so that a writer that gives one counter another's
  // value is caught.
  const std::string a =  // 6 3 2 1 4 40 22
      "int a = 1; int b;\n// one\n\n/* two */\nx;\ny = 2;\n";
  const std::string b = "int b; int c;\n// x\n// x\n// x\n" + Repeat("\n", 6);  // 10 1 3 6 2 25 12
  tree.Write("v1/a.c", a);
  tree.Write("v1/lib/b.c", b);
  tree.Write("v2/a.c", a + "z = 3;\n");  // 7 4 2 1 5 46 27
  tree.Write("v2/lib/b.c", b);
  tree.Write("v2/lib/c.h", "// c1\n// c2\nc = 1; d; e; f;\n" + Repeat("\n", 5));  // 8 1 2 5 4 25 14
  const auto side = [](std::vector<int> counts) {
    std::string text;
    const char* names[] = {"total_lines", "code_lines",  "comment_lines", "blank_lines",
                           "terminators", "total_chars", "code_chars"};
    for (size_t i = 0; i < counts.size(); ++i)
      text += std::string(i == 0 ? "{\"" : ",\"") + names[i] + "\":" + std::to_string(counts[i]);
    return text + "}";
  };
  RunResult r = CompareVersions(tree, {"--json", "old.log", "new.log"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "{\"format\":\"brindle-diff\",\"version\":1,\"old_root\":\"v1\",\"new_root\":\"v2\","
            "\"tree\":{\"name\":\"v2\",\"path\":\"\",\"kind\":\"directory\",\"status\":"
            "\"changed\",\"before\":" +
                side({16, 4, 5, 7, 6, 65, 34}) + ",\"after\":" + side({25, 6, 7, 12, 11, 96, 53}) +
                ",\"children\":[{\"name\":\"a\",\"path\":\"a\",\"kind\":\"module\",\"status\":"
                "\"changed\",\"before\":" +
                side({6, 3, 2, 1, 4, 40, 22}) + ",\"after\":" + side({7, 4, 2, 1, 5, 46, 27}) +
                "},{\"name\":\"lib\",\"path\":\"lib\",\"kind\":\"directory\",\"status\":"
                "\"changed\",\"before\":" +
                side({10, 1, 3, 6, 2, 25, 12}) + ",\"after\":" + side({18, 2, 5, 11, 6, 50, 26}) +
                ",\"children\":[{\"name\":\"b\",\"path\":\"lib/b\",\"kind\":\"module\",\"status\":"
                "\"same\",\"before\":" +
                side({10, 1, 3, 6, 2, 25, 12}) + ",\"after\":" + side({10, 1, 3, 6, 2, 25, 12}) +
                "},{\"name\":\"c\",\"path\":\"lib/c\",\"kind\":\"module\",\"status\":\"added\","
                "\"before\":null,\"after\":" +
                side({8, 1, 2, 5, 4, 25, 14}) + "}]}]}}\n");
}

// The files whose names begin with "." open their directory's table with
// one row for all of them.
TEST(Diff, FilesWithAnEmptyBaseName) {
  if (CurrentTarget().windows) GTEST_SKIP() << "dot-files are hidden on Windows";
  TempTree tree;
  tree.Write("v1/lib/.c", "x;\n");
  tree.Write("v1/lib/a.c", "x;\n");
  tree.Write("v2/lib/.c", "x;\n");
  tree.Write("v2/lib/.h", "y;\n");
  tree.Write("v2/lib/a.c", "x;\n");
  RunResult r = CompareVersions(tree);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(
      r.out,
      Lines(kVersionsHeading +
            R"(before                        2      2      0      0      2        4        2  0.000
after                         3      3      0      0      3        6        3  0.000
change                       +1     +1      0      0     +1       +2       +1

: Largest changes by Total:
:                         Total   Code  Commt  Blank  Termn TotChars CodeChar
lib/                         +1     +1      0      0     +1       +2       +1 changed

: Directory: lib
:                         Total   Code  Commt  Blank  Termn TotChars CodeChar
                             +1     +1      0      0     +1       +2       +1 changed
:lib                         +1     +1      0      0     +1       +2       +1 changed

:.                           +1     +1      0      0     +1       +2       +1 changed

: Modules: 1 changed, 0 added, 0 removed
)"));
}

// A report of the tree's root against one of the directory above it: no
// path matches, which is warned of, and the change is still reported. Half
// the modules in common is no warning.
TEST(Diff, FewPathsInCommon) {
  TempTree tree;
  tree.Write("v1/a.c", "x;\n");
  Count(tree, "v1", "old.log");
  Count(tree, ".", "new.log");
  RunResult r = RunDiff(tree, {"old.log", "new.log"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.err, Message("brindle-diff: warning: few paths in common: only 0 of the 1 module of "
                           "the smaller report are in the other (roots v1 and .)"));
  EXPECT_EQ(r.out, Lines(R"(: === brindle-diff
: Before: old.log, root v1
: After:  new.log, root .

:                         Total   Code  Commt  Blank  Termn TotChars CodeChar Cmt/CL
before                        1      1      0      0      1        2        1  0.000
after                         1      1      0      0      1        2        1  0.000
change                        0      0      0      0      0        0        0

: Largest changes by Total:
:                         Total   Code  Commt  Blank  Termn TotChars CodeChar
a                            -1     -1      0      0     -1       -2       -1 removed
v1                           +1     +1      0      0     +1       +2       +1 added, 1 module

: Directory: .
:                         Total   Code  Commt  Blank  Termn TotChars CodeChar
a                            -1     -1      0      0     -1       -2       -1 removed
: Directory: v1
:                         Total   Code  Commt  Blank  Termn TotChars CodeChar
a                            +1     +1      0      0     +1       +2       +1 added
:v1                          +1     +1      0      0     +1       +2       +1 added

:.                            0      0      0      0      0        0        0 changed

: Modules: 0 changed, 1 added, 1 removed
)"));

  tree.Write("v2/a.c", "x;\n");
  tree.Write("v2/b.c", "x;\n");
  tree.Write("v3/a.c", "x;\n");
  tree.Write("v3/c.c", "x;\n");
  Count(tree, "v2", "two.log");
  Count(tree, "v3", "three.log");
  r = RunDiff(tree, {"two.log", "three.log"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.err, "");

  // The map of the change warns alike, and still draws it.
  RunOptions options;
  options.program = CompanionProgram("brindle-map");
  options.args = {"--base", "old.log", "-o", "page.html", "new.log"};
  r = RunBrindle(tree.path(), options);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, Message("brindle-map: warning: few paths in common: only 0 of the 1 module of "
                           "the smaller report are in the other (roots v1 and .)"));
  EXPECT_EQ(r.out, Message("brindle-map: wrote page.html (1 module in 2 directories)"));
  options.args = {"--base", "two.log", "-o", "page.html", "three.log"};
  r = RunBrindle(tree.path(), options);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
}

TEST(Diff, DeepChain) {
  constexpr int kDepth = 40;
  TempTree tree;
  std::string path;
  for (int i = 0; i < kDepth; ++i) path += "d/";
  tree.Write("v1/" + path + "x.c", "x;\n");
  tree.Write("v2/" + path + "x.c", "x;\nx;\n");
  RunResult r = CompareVersions(tree);
  EXPECT_EQ(r.status, 1) << r.err;
  const std::string change = "     +1     +1      0      0     +1       +2       +1 changed\n";
  std::string expected =
      kVersionsHeading +
      "before                        1      1      0      0      1        2        1  0.000\n"
      "after                         2      2      0      0      2        4        2  0.000\n"
      "change                       +1     +1      0      0     +1       +2       +1\n\n"
      // The label column as wide as the path, the directories above it left
      // to it.
      ": Largest changes by Total:\n:" +
      std::string(path.size() + 1, ' ') +
      "  Total   Code  Commt  Blank  Termn TotChars CodeChar\n" + path + "x " + change +
      "\n: Directory: " + path.substr(0, path.size() - 1) + "\n" +
      ":                         Total   Code  Commt  Blank  Termn TotChars CodeChar\n"
      "x                       " +
      change;
  for (int i = 0; i < kDepth; ++i) expected += ":d                      " + change + "\n";
  expected += ":.                      " + change + "\n: Modules: 1 changed, 0 added, 0 removed\n";
  EXPECT_EQ(r.out, Lines(expected));
}

// Trouble: status 2, one line on standard error naming the report and its
// line, nothing on standard output.
TEST(Diff, RefusedReports) {
  TempTree tree;
  tree.Write("v1/a.c", "x;\n");
  tree.Write("v1/lib/b.c", "x;\n");
  Count(tree, "v1", "good.log", "console.txt");
  const std::string log = tree.Read("good.log");
  const std::string console = tree.Read("console.txt");
  // The root's summary row, line 14 of the log, with an edit.
  const size_t at = log.find(":v1 (2) ");
  ASSERT_NE(at, std::string::npos) << log;
  const size_t end = log.find('\r', at);
  const auto withRoot = [&](const std::string& from, const std::string& to) {
    std::string row = log.substr(at, end - at);
    row.replace(row.find(from), from.size(), to);
    return log.substr(0, at) + row + log.substr(end);
  };
  RunOptions stopped;
  stopped.args = {"root=none"};
  stopped.stdoutPath = tree.At("stopped.txt");
  ASSERT_EQ(RunBrindle(tree.path(), stopped).status, 0);
  const std::string sep(1, CurrentTarget().separator);
  const struct {
    const char* what;
    std::string report;
    bool asOld;
    std::string message;
  } cases[] = {
      {"a total that does not add up", withRoot("      2      2", "      3      2"), false,
       "bad.log:14: the summary row of v1 reads Total 3, but the rows below it add up to 2"},
      {"a log cut short", log.substr(0, log.find(Lines(":lib (1)"))), true,
       "bad.log:12: the report ends early, where the summary row of v1" + sep +
           "lib was expected: the run was stopped or failed, or the text was cut short"},
      {"a run that failed",
       console.substr(0, console.find(Lines(": Directory: v1{/}lib"))) +
           Lines("Exception EInOutError in module brindle at 00401060.\nFile access denied.\n\n"),
       false,
       "bad.log:10: the run failed: Exception EInOutError in module brindle at 00401060. File access denied."},
      {"a run that stopped", tree.Read("stopped.txt"), true,
       "bad.log:6: the run stopped: no such directory none"},
      {"figures that run together", withRoot("  1.000  1.000", "  1.0001.000"), false,
       // The reader shows the first 80 characters of a line.
       "bad.log:14: expected a row of a name and 11 counts, each after a space, found ':v1 (2)   "
       "                    2      2      0      0      2        4        2  0...'"},
      {"not a report", "int main() {}\n", true,
       "bad.log:1: this is not a brindle report: expected the banner ': === Brindle v...', found "
       "'int main() {}'"},
  };
  for (const auto& c : cases) {
    tree.Write("bad.log", c.report);
    RunResult r = RunDiff(tree, c.asOld ? std::vector<std::string>{"bad.log", "good.log"}
                                        : std::vector<std::string>{"good.log", "bad.log"});
    EXPECT_EQ(r.status, 2) << c.what;
    EXPECT_EQ(r.out, "") << c.what;
    EXPECT_EQ(r.err, Message("brindle-diff: " + c.message)) << c.what;
  }
  const struct {
    std::vector<std::string> args;
    std::string message;
  } commands[] = {
      {{"good.log", "none.log"}, "cannot read none.log: No such file or directory"},
      {{"good.log"}, "two reports are needed, OLD and NEW (brindle-diff --help tells more)"},
      {{"--by", "Lines", "good.log", "good.log"},
       "--by takes a column: Total, Code, Commt, Blank, Termn, TotChars or CodeChar, not 'Lines' "
       "(brindle-diff --help tells more)"},
  };
  for (const auto& c : commands) {
    RunResult r = RunDiff(tree, c.args);
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_EQ(r.out, "") << c.message;
    EXPECT_EQ(r.err, Message("brindle-diff: " + c.message));
  }
}

// Standard output that takes nothing (a full device, made here as the
// system's is) is trouble too.
TEST(Diff, StandardOutputThatFails) {
  if (CurrentTarget().windows) GTEST_SKIP() << "POSIX devices";
  TempTree tree;
  WriteVersions(tree);
  Count(tree, "v1", "old.log");
  if (!tree.Device("full", 1, 7)) GTEST_SKIP() << "making device nodes needs root";
  RunOptions options;
  options.program = DiffProgram();
  options.args = {"old.log", "old.log"};
  options.stdoutPath = tree.At("full");
  RunResult r = RunBrindle(tree.path(), options);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "brindle-diff: cannot write standard output: No space left on device\n");
}

// Two commits of this project's own history, counted and compared: the one
// that brought the walk's read-ahead steps, src/brindle/tree_steps.cc, and
// the one before it. Both are on main, so any full clone has them.
TEST(Diff, TheProjectsOwnHistory) {
  const std::string kBefore = "2450806c85f6a2b1461c36219ca86f52ece49346";
  const std::string kAfter = "fc207c213d6eee210255f8c7ca8585aa0979299b";
  TempTree tree;
  RunOptions shell;
  shell.program = "/bin/sh";
  shell.native = true;
  for (const std::string& commit : {kBefore, kAfter}) {
    const std::string dir = commit == kBefore ? "old" : "new";
    tree.MakeDir(dir);
    shell.args = {"-c", "git -C \"$0\" archive \"$1\" | tar -x -C \"$2\"", BRINDLE_SOURCE_DIR,
                  commit, tree.At(dir)};
    RunResult r = RunBrindle(tree.path(), shell);
    if (r.status != 0) {
      GTEST_SKIP() << "git cannot give commit " << commit << " of " << BRINDLE_SOURCE_DIR
                   << " (no git, not a clone, or a shallow one): " << r.err;
    }
  }
  Count(tree, "old", "old.log");
  Count(tree, "new", "new.log");

  // The root's summary row of each log: its seven counters.
  const auto rootCounts = [&](const std::string& log, const std::string& label) {
    const std::string text = tree.Read(log);
    const size_t at = text.find("\r\n:" + label + " (");
    EXPECT_NE(at, std::string::npos) << log;
    std::vector<long long> counts;
    size_t pos = text.find(')', at) + 1;
    for (int c = 0; c < 7; ++c) {
      size_t end = 0;
      counts.push_back(std::stoll(text.substr(pos), &end));
      pos += end;
    }
    return counts;
  };
  const std::vector<long long> before = rootCounts("old.log", "old");
  const std::vector<long long> after = rootCounts("new.log", "new");

  RunResult r = RunDiff(tree, {"--top", "0", "old.log", "new.log"});
  EXPECT_EQ(r.status, 1) << r.err;
  std::string change = "change                  ";
  for (int c = 0; c < 7; ++c) {
    const long long d = after[c] - before[c];
    const std::string text = (d > 0 ? "+" : "") + std::to_string(d);
    const size_t width = c < 5 ? 7 : 9;
    change += text.size() < width ? std::string(width - text.size(), ' ') + text : " " + text;
  }
  EXPECT_NE(r.out.find("\r\n" + change + "\r\n"), std::string::npos) << change << "\n" << r.out;
  EXPECT_NE(r.out.find("\r\n: Directory: src/brindle\r\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\r\ntree_steps                 +"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" added\r\ntree_steps_test            +"), std::string::npos) << r.out;
}

// brindle-map --base: the page of the new report carries each node's old
// counters and what only the old report has; the page itself is tested in
// the browser (tests/map/browser_test.py).
TEST(Diff, MapOfTheChange) {
  TempTree tree;
  tree.Write("v1/a.c", "x;\n");
  tree.Write("v1/lib/b.c", "x;\nx;\n");
  tree.Write("v1/lib/old.c", "x;\n");
  tree.Write("v2/a.c", "x;\nx;\n");
  tree.Write("v2/lib/b.c", "x;\nx;\n");
  Count(tree, "v1", "old.log");
  Count(tree, "v2", "new.log");
  RunOptions options;
  options.program = CompanionProgram("brindle-map");
  options.args = {"--base", "old.log", "-o", "page.html", "new.log"};
  RunResult r = RunBrindle(tree.path(), options);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, Message("brindle-map: wrote page.html (2 modules in 2 directories)"));
  // Depth first: the root, a, lib, lib/b; old.c only in the old report.
  EXPECT_NE(
      tree.Read("page.html")
          .find(
              "\"base\":{\"source\":\"old.log\",\"root\":\"v1\",\"counters\":["
              "\"total_lines\",\"code_lines\",\"comment_lines\",\"blank_lines\","
              "\"terminators\",\"total_chars\",\"code_chars\"],\"before_fields\":[\"changed\"],"
              "\"removed_fields\":[\"anchor\",\"path\",\"directory\"],\"before\":[[1,4,4,0,0,4,8,4],"
              "[1,1,1,0,0,1,2,1],[1,3,3,0,0,3,6,3],[0,2,2,0,0,2,4,2]],\"removed\":["
              "[2,\"old\",0,1,1,0,0,1,2,1]]}}</script>"),
      std::string::npos);

  const struct {
    std::vector<std::string> args;
    int status;
    std::string err;
  } refused[] = {
      {{"--base", "none.log", "new.log"},
       1,
       Message("brindle-map: cannot read none.log: No such file or directory")},
      {{"--base", "old.log", "--json", "new.log"},
       2,
       Message(
           "brindle-map: --base draws the page; brindle-diff --json writes the change as JSON") +
           Message("Try 'brindle-map --help'.")},
  };
  for (const auto& c : refused) {
    tree.Write("page.html", "the old page");
    options.args = c.args;
    r = RunBrindle(tree.path(), options);
    EXPECT_EQ(r.status, c.status) << c.err;
    EXPECT_EQ(r.out, "") << c.err;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(tree.Read("page.html"), "the old page") << c.err;
  }
}

}  // namespace
}  // namespace brindle::e2e
