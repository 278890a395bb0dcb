// The command line seen from outside: every argument a user can type, run
// on one small tree, whole console and whole log compared byte for byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "support/report_text.h"

namespace brindle::e2e {
namespace {

// Every source line of the tree is the same code line of ten characters, so
// a row is fixed by its label and its number of lines.
const char kLine[] = "aaaaaaaaa;\n";

std::string Repeat(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

//   a.c (1 line)  b.h (2)  e.cc (1)  notes.txt
//   sub/d.c (1)   sub/deep/f.h (1)
void WriteTree(const TempTree& tree) {
  tree.Write("a.c", kLine);
  tree.Write("b.h", Repeat(kLine, 2));
  tree.Write("e.cc", kLine);
  tree.Write("notes.txt", kLine);
  tree.Write("sub/d.c", kLine);
  tree.Write("sub/deep/f.h", kLine);
}

std::string ConsoleRow(const std::string& label, int lines) {
  char row[128];
  std::snprintf(row, sizeof row, "%-24s%7d%7d%7d%7d%7d%9d%9d\n", label.c_str(), lines, lines, 0, 0,
                lines, 10 * lines, 9 * lines);
  return row;
}

std::string LogRow(const std::string& label, int lines) {
  std::string row = ConsoleRow(label, lines);
  row.insert(row.size() - 1, "  0.000  0.000  1.000  9.000");
  return row;
}

using report::kHeader;
using report::kLogHeader;

// One table of the report: its heading, header, module rows and, when the
// label is set, the summary row with the empty line after it.
struct Table {
  std::string path;
  std::vector<std::pair<std::string, int>> modules;
};

struct Summary {
  std::string label;
  int members;
  int lines;
};

// A report built from its parts for both channels.
struct Report {
  std::string console;
  std::string log;

  Report& Both(const std::string& text) {
    console += text;
    log += text;
    return *this;
  }
  Report& ConsoleOnly(const std::string& text) {
    console += text;
    return *this;
  }
  Report& Heading(const Table& table) {
    Both(": Directory: " + table.path + "\n");
    console += kHeader;
    log += kLogHeader;
    for (const auto& [label, lines] : table.modules) {
      console += ConsoleRow(label, lines);
      log += LogRow(label, lines);
    }
    return *this;
  }
  Report& Sum(const Summary& s) {
    const std::string label = ":" + s.label + " (" + std::to_string(s.members) + ")";
    console += ConsoleRow(label, s.lines) + "\n";
    log += LogRow(label, s.lines) + "\n";
    return *this;
  }
  Report& Home(const std::string& root) { return Both(": Home Directory is " + root + "\n\n"); }
  Report& Done(int directories) {
    return Both(": Directories scanned: " + std::to_string(directories) +
                "\n: === Brindle done.\n");
  }
};

// The tree's root alone with the given modules.
Report RootOnly(const std::vector<std::pair<std::string, int>>& modules) {
  int lines = 0;
  for (const auto& module : modules) lines += module.second;
  Report r;
  return r.Home(".")
      .Heading({".", modules})
      .Sum({".", static_cast<int>(modules.size()), lines})
      .Done(1);
}

const std::vector<std::pair<std::string, int>> kDefaultModules = {{"a", 1}, {"b", 2}, {"e", 1}};
const std::vector<std::pair<std::string, int>> kOnlyA = {{"a", 1}};

// The whole tree with /S from a root written as `root`, whose summary row
// gets `label`; `join` is what the program puts between a path and a name.
Report WholeTree(const std::string& root, const std::string& join, const std::string& label) {
  Report r;
  return r.Home(root)
      .Heading({root, {{"d", 1}}})
      .Heading({root + join + "deep", {{"f", 1}}})
      .Sum({"deep", 1, 1})
      .Sum({label, 2, 2})
      .Done(2);
}

Report Stopped(const std::string& consoleMessages) {
  Report r;
  return r.ConsoleOnly(consoleMessages);
}

struct Case {
  const char* name;
  std::vector<std::string> args;
  Report expected;
};

// Paths are written with {/} for the separator, in arguments as in the
// expected text.
std::vector<Case> Cases() {
  const std::string sep = "{/}";
  std::vector<Case> cases = {
      {"NoArguments", {}, RootOnly(kDefaultModules)},
      {"TwoPatterns", {"files=*.c;*.h"}, RootOnly({{"a", 1}, {"b", 2}})},
      {"PatternsReplaceTheDefaultsInAnyOrder", {"files=*.h;*.cc"}, RootOnly({{"b", 2}, {"e", 1}})},
      {"EmptyPatternFirstMatchesNothing", {"files=;*.c"}, RootOnly(kOnlyA)},
      {"TrailingSemicolonAddsNothing", {"files=*.c;"}, RootOnly(kOnlyA)},
      // Away from the working directory, so the log is not among the files.
      {"StarBesideOthersIsAccepted",
       {"files=*;*.h", "root=sub"},
       Report().Home("sub").Heading({"sub", {{"d", 1}}}).Sum({"sub", 1, 1}).Done(1)},
      {"PatternMatchingNothing", {"files=*.java"}, Report().Home(".").Done(1)},
      {"OnlyTheLastFilesCounts", {"files=*.*", "files=*.c"}, RootOnly(kOnlyA)},
      {"Star", {"files=*"}, Stopped(": *** Illegal file specification: *\n")},
      {"StarDotStar", {"files=*.*"}, Stopped(": *** Illegal file specification: *.*\n")},
      {"StarAfterAGoodPattern",
       {"files=*.c", "files=*"},
       Stopped(": *** Illegal file specification: *\n")},
      {"UnrecognizedParametersAreSkipped",
       {"FILES=*.c", "files=", "files", "root", "/", "root="},
       Report()
           .ConsoleOnly(": *** Unrecognized parameter: FILES=*.c\n"
                        ": *** Unrecognized parameter: files=\n"
                        ": *** Unrecognized parameter: files\n"
                        ": *** Unrecognized parameter: root\n"
                        ": *** Unrecognized parameter: /\n"
                        ": *** Unrecognized parameter: root=\n")
           .Home(".")
           .Heading({".", kDefaultModules})
           .Sum({".", 3, 4})
           .Done(1)},
      {"UnrecognizedSwitchIsSkipped",
       {"/x", "/?"},
       Report()
           .ConsoleOnly(": *** Unrecognized switch: /x\n: *** Unrecognized switch: /?\n")
           .Home(".")
           .Heading({".", kDefaultModules})
           .Sum({".", 3, 4})
           .Done(1)},
      {"MessagesComeBeforeTheStop",
       {"/x", "files=*.*"},
       Stopped(": *** Unrecognized switch: /x\n: *** Illegal file specification: *.*\n")},
      {"NoSuchDirectory",
       {"root=nowhere"},
       Stopped(": Home Directory is nowhere\n: *** No such directory!\n")},
      {"RootThatIsAFile",
       {"root=a.c"},
       Stopped(": Home Directory is a.c\n: *** No such directory!\n")},
      {"IllegalPatternIsTestedBeforeTheRoot",
       {"root=nowhere", "files=*"},
       Stopped(": *** Illegal file specification: *\n")},
      {"RootWithoutRecursion",
       {"root=sub"},
       Report().Home("sub").Heading({"sub", {{"d", 1}}}).Sum({"sub", 1, 1}).Done(1)},
      {"LaterRootWins", {"root=nowhere", "root=sub", "/S"}, WholeTree("sub", sep, "sub")},
      {"SwitchInLowerCase", {"/s", "root=sub"}, WholeTree("sub", sep, "sub")},
      {"LongSwitch", {"root=sub", "/sub"}, WholeTree("sub", sep, "sub")},
      {"RootWithTrailingSeparator", {"root=sub" + sep, "/S"}, WholeTree("sub" + sep, sep, "")},
      {"RootsSubdirectory",
       {"/S", "root=sub" + sep + "deep"},
       Report()
           .Home("sub" + sep + "deep")
           .Heading({"sub" + sep + "deep", {{"f", 1}}})
           .Sum({"deep", 1, 1})
           .Done(1)},
  };
  return cases;
}

class CommandLine : public testing::TestWithParam<Case> {};

TEST_P(CommandLine, WholeConsoleAndLog) {
  const Case& c = GetParam();
  TempTree tree;
  WriteTree(tree);
  std::vector<std::string> args;
  for (const std::string& arg : c.args) {
    std::string real = arg;
    for (size_t at; (at = real.find("{/}")) != std::string::npos;) {
      real.replace(at, 3, 1, CurrentTarget().separator);
    }
    args.push_back(real);
  }
  RunResult r = RunBrindle(tree.path(), args);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, ConsoleBanner() + Lines(c.expected.console));
  EXPECT_EQ(r.log, LogBanner() + Lines(c.expected.log));
}

INSTANTIATE_TEST_SUITE_P(Arguments, CommandLine, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace brindle::e2e
