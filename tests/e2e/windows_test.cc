// What only the Windows build has: file attributes, sharing, the raw command
// line, short names and the 260-character path limit. The attributes and the
// second program come from brindle_winhelper.exe, built beside brindle.exe.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "e2e/harness.h"
#include "support/report_text.h"

namespace brindle::e2e {
namespace {

using report::kHeader;
using report::kLogHeader;

// The counts of a file holding one line of n - 1 letters and a ";".
const char* Counts(int n) {
  switch (n) {
    case 2:
      return "      1      1      0      0      1        2        1";
    case 3:
      return "      1      1      0      0      1        3        2";
    default:
      return "      1      1      0      0      1        4        3";
  }
}
std::string Source(int n) { return std::string(n - 1, 'x') + ";\n"; }

using report::Row;
std::string Table(const std::string& dir) { return ": Directory: " + dir + "\n" + kHeader; }

// The whole console of a run that completes.
std::string Complete(const std::string& home, const std::string& tables, int dirs) {
  return ConsoleBanner() +
         Lines(": Home Directory is " + home + "\n\n" + tables +
               ": Directories scanned: " + std::to_string(dirs) + "\n: === Brindle done.\n");
}

class Windows : public testing::Test {
 protected:
  void SetUp() override {
    if (!CurrentTarget().windows) GTEST_SKIP() << "Windows build only";
  }

  static std::string Helper() {
    const std::string& program = CurrentTarget().program;
    return program.substr(0, program.rfind('/') + 1) + "brindle_winhelper.exe";
  }

  static RunResult RunHelper(const std::string& cwd, const std::vector<std::string>& args) {
    RunOptions options;
    options.program = Helper();
    options.args = args;
    return RunBrindle(cwd, options);
  }
  // False when the file system keeps no such attributes.
  static bool SetAttributes(const TempTree& tree, const std::string& name, const char* hex) {
    RunResult r = RunHelper(tree.path(), {"attrib", name, hex});
    EXPECT_TRUE(r.status == 0 || r.status == 77) << r.err;
    return r.status == 0;
  }
};

TEST_F(Windows, HiddenAndSystemEntriesAreLeftOut) {
  TempTree tree;
  tree.Write("a.c", Source(2));
  tree.Write("hidden.c", Source(3));
  tree.Write("system.c", Source(3));
  tree.Write("readonly.c", Source(3));
  // Wine shows a Unix dot-file as hidden.
  tree.Write(".cpp", Source(3));
  tree.Write("hid/x.c", Source(3));
  tree.Write("sys/x.c", Source(3));
  tree.Write("sub/z.c", Source(4));
  const std::pair<const char*, const char*> kAttributes[] = {
      {"hidden.c", "2"}, {"system.c", "4"}, {"readonly.c", "1"}, {"hid", "12"}, {"sys", "14"}};
  for (const auto& [name, attributes] : kAttributes) {
    if (!SetAttributes(tree, name, attributes)) {
      GTEST_SKIP() << "the file system of " << tree.path() << " keeps no file attributes";
    }
  }
  RunResult r = RunBrindle(tree.path(), {"/S"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            Complete(".",
                     Table(".") + Row("a", Counts(2)) + Row("readonly", Counts(3)) +
                         Table(".\\sub") + Row("z", Counts(4)) + Row(":sub (1)", Counts(4)) + "\n" +
                         Row(":. (3)",
                             "      3      3      0      0      3        9"
                             "        6") +
                         "\n",
                     2));
}

TEST_F(Windows, FileHeldExclusivelyByAnotherProgram) {
  TempTree tree;
  tree.Write("a.c", Source(2));
  tree.Write("b.c", Source(3));
  RunResult r = RunHelper(tree.path(), {"hold", "b.c", "Z:" + CurrentTarget().program});
  EXPECT_EQ(r.status, 1) << r.err;
  const std::string before = ": Home Directory is .\n\n: Directory: .\n";
  EXPECT_EQ(r.out, ConsoleBanner() + Lines(before + kHeader + Row("a", Counts(2)) +
                                           "Exception EInOutError in module brindle.exe at "
                                           "00401050.\nI/O error 32.\n\n"));
  EXPECT_EQ(r.log,
            LogBanner() + Lines(before + kLogHeader +
                                Row("a", std::string(Counts(2)) + "  0.000  0.000  1.000  1.000")));
}

// The command line as the user typed it, quotes and all: Wine's own start
// quotes an argument that holds a blank.
TEST_F(Windows, ArgumentWithABlankArrivesWhole) {
  TempTree tree;
  tree.Write("my src/a.c", Source(2));
  RunResult r = RunBrindle(tree.path(), {"root=my src"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(
      r.out,
      Complete("my src",
               Table("my src") + Row("a", Counts(2)) + Row(":my src (1)", Counts(2)) + "\n", 1));
}

// A raw command line handed to the program as it is: a quoted root that ends
// in a backslash keeps it (so paths below it show it doubled), a quote in the
// middle of an argument joins it, and a bare "" is no argument at all.
TEST_F(Windows, RawCommandLine) {
  TempTree tree;
  tree.Write("my src/a.c", Source(2));
  tree.Write("my src/b.cpp", Source(3));
  tree.Write("my src/lib/c.h", Source(4));
  tree.Write("cmdline", R"(brindle.exe  "root=my src\" "")"
                        "\t"
                        R"(files="*.c;"*.h /S)");
  RunResult r = RunHelper(tree.path(), {"launch", "Z:" + CurrentTarget().program, "cmdline"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, Complete("my src\\",
                            Table("my src\\") + Row("a", Counts(2)) + Table("my src\\\\lib") +
                                Row("c", Counts(4)) + Row(":lib (1)", Counts(4)) + "\n" +
                                Row(": (2)",
                                    "      2      2      0      0      2        6"
                                    "        4") +
                                "\n",
                            2));
}

// A search also matches the generated 8.3 name (x.cppx is X~1.CPP), which is
// not the name the user sees.
TEST_F(Windows, PatternsMatchOnlyTheLongName) {
  TempTree tree;
  tree.Write("x.cppx", Source(2));
  tree.Write("a_rather_long_name.cpp", Source(3));
  tree.Write("y.cpp", Source(4));
  RunResult r = RunBrindle(tree.path());
  EXPECT_EQ(r.out,
            Complete(".",
                     Table(".") + Row("a_rather_long_name", Counts(3)) + Row("y", Counts(4)) +
                         Row(":. (2)",
                             "      2      2      0      0      2        7"
                             "        5") +
                         "\n",
                     1));
}

// The collation ignores a soft hyphen, so it finds these two names equal;
// both files are counted all the same. (Wine shows the UTF-8 name on disk in
// the ANSI code page, 1252.)
TEST_F(Windows, NamesTheCollationFindsEqualAreTwoFiles) {
  TempTree tree;
  tree.Write("a.c", Source(2));
  tree.Write("a\xC2\xAD.c", Source(3));
  RunResult r = RunBrindle(tree.path());
  EXPECT_EQ(r.out, Complete(".",
                            Table(".") + Row("a", Counts(2)) + Row("a\xAD", Counts(3)) +
                                Row(":. (2)",
                                    "      2      2      0      0      2        5"
                                    "        3") +
                                "\n",
                            1));
}

// Paths past the 260 characters of the ANSI services are walked, listed and
// opened like any other.
TEST_F(Windows, PathsLongerThan259Characters) {
  TempTree tree;
  const std::string a(100, 'a');
  const std::string b(100, 'b');
  const std::string c(100, 'c');
  tree.Write(a + "/" + b + "/" + c + "/x.c", Source(2));
  RunResult r = RunBrindle(tree.path(), {"/S"});
  EXPECT_EQ(r.status, 0);
  const std::string dir = ".\\" + a + "\\" + b + "\\" + c;
  ASSERT_GT(dir.size() + 4, 259u);
  EXPECT_EQ(r.out,
            Complete(".",
                     Table(dir) + Row("x", Counts(2)) + Row(":" + c + " (1)", Counts(2)) + "\n" +
                         Row(":" + b + " (1)", Counts(2)) + "\n" +
                         Row(":" + a + " (1)", Counts(2)) + "\n" + Row(":. (1)", Counts(2)) + "\n",
                     4));
}

}  // namespace
}  // namespace brindle::e2e
