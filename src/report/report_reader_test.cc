#include "report/report_reader.h"
#include "support/counts.h"

#include <gtest/gtest.h>

#include "support/report_text.h"

#include <string>
#include <vector>

namespace brindle::report {
namespace {

// The tree, one node a line: D or M, path, members of directories in
// brackets, Total; children indented below their directory.
std::string Outline(const Tree& tree) {
  // Walks the tree depth first with an explicit stack of node index and depth, starting from the
  // root at index 0, so a directory is printed before what it holds.
  std::string out;
  std::vector<std::pair<int32_t, int>> stack{{0, 0}};
  while (!stack.empty()) {
    // The pair is copied out, not bound by reference, because pop_back ends the life of the
    // element on the stack.
    auto [index, depth] = stack.back();
    stack.pop_back();
    const Node& node = tree.Nodes[static_cast<size_t>(index)];
    out += std::string(static_cast<size_t>(depth), ' ');
    out += node.Kind == NodeKind::Directory ? "D " : "M ";
    out += tree.PathOf(index);
    // A directory shows its member count even when that is 0 or 1. A module shows it when it
    // differs from 1, so a module of two files reads "M ./ (2) 1" and a plain one "M ./a 1".
    if (node.Kind == NodeKind::Directory || node.Members != 1)
      out += " (" + std::to_string(node.Members) + ")";
    // Of the counters just the total is printed. A mistake in another counter would not show in an
    // outline, which is why CountersRatiosAndRootFacts compares whole sets of counters.
    out += " " + std::to_string(node.Counts.TotalLines) + "\n";
    // Children are pushed last to first, so the first child is popped first and the outline keeps
    // the order of Children. Pushed forwards, each directory's children would come out reversed.
    for (auto it = node.Children.rbegin(); it != node.Children.rend(); ++it)
      stack.push_back({*it, depth + 1});
  }
  return out;
}

// The report read whole, and again handed over a few bytes at a time, as a
// pipe may deliver it: a line, a line end or the banner split between two
// reads must make no difference to the tree or to the refusal. Only binary
// data may be refused otherwise: refused for its NUL byte when that comes in
// the block that is read first, else for the line that arrived before it.
bool Read(const std::string& text, char native, Tree& tree, ReadError& error) {
  // The result of reading the text in one piece is the yardstick for the block-wise reads below,
  // and it is also what the caller gets back in `tree` and `error`.
  const bool whole = ReadReport(text, native, tree, error);
  // Blocks of 1 byte put a break between any two neighbouring bytes, including CR and LF. Blocks
  // of 7 put several bytes in a read and let the breaks fall at shifting places in the lines.
  for (size_t block : {size_t{1}, size_t{7}}) {
    TextSource source(text, block);
    Tree again;
    ReadError problem;
    // These are EXPECTs, so a mismatch marks the test as failed but lets the other block size and
    // the caller's own checks run.
    EXPECT_EQ(ReadReport(source, native, again, problem), whole) << "in blocks of " << block;
    // With a NUL byte in the text the place and the message may depend on the block size, so
    // beyond this point nothing is compared. That the text is refused in blocks too has been
    // checked just above.
    if (text.find('\0') != std::string::npos) continue;
    EXPECT_EQ(problem.Line, error.Line) << "in blocks of " << block;
    EXPECT_EQ(problem.Column, error.Column) << "in blocks of " << block;
    EXPECT_EQ(problem.Message, error.Message) << "in blocks of " << block;
    // Trees are compared after a success alone, since a refused read leaves its tree unspecified.
    if (whole) {
      EXPECT_EQ(Outline(again), Outline(tree)) << "in blocks of " << block;
    }
  }
  return whole;
}

// Line ends as brindle writes them: "\n" becomes CR LF unless `lf` asks
// for the bare line feeds of a copy that lost them.
std::string Ends(const std::string& text, bool lf = false) {
  // The text is expected to come in with bare line feeds, so for a copy that lost its carriage
  // returns there is nothing to do.
  if (lf) return text;
  std::string out;
  for (char c : text) {
    // A CR goes in before each LF without a look at what precedes it, so text that already holds
    // CR LF would get CR CR LF. A string passes through here once, after the pieces are joined.
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Wraps `body` as the console shows it: an empty line, the banner, the root line and an empty line
// before it, and the two closing lines after it. `root` is printed as given, and `scanned` need
// not match the body, which lets a test claim too many or too few directories.
std::string Console(const std::string& root, const std::string& body, int scanned) {
  return "\n" + std::string(kBanner) + ": Home Directory is " + root + "\n\n" + body +
         ": Directories scanned: " + std::to_string(scanned) + "\n: === Brindle done.\n";
}
// A log is the console text without its first character, the line feed of the leading empty line.
// The same body therefore sits one line higher in a log.
std::string Log(const std::string& root, const std::string& body, int scanned) {
  return Console(root, body, scanned).substr(1);
}

// The worked example of the walk: the root . holds foo.cpp, foo.h and bar.c,
// empty holds only deep with x.c, lib holds util.cpp and util.hpp.
std::string ExampleBody(char sep) {
  // The separator becomes a one-character string so that it can be joined with string literals by
  // +. The figures add up at each level: the root's total is 10 + 15 from its own modules, 5 from
  // empty and 24 from lib, which makes 54, and its 4 members are 2 + 1 + 1. The directory empty
  // has a summary row but no heading or table, as it holds no files itself.
  std::string s(1, sep);
  return ": Directory: .\n" + std::string(kHeader) +
         "bar                          10      0      8      2      0      300        0\n"
         "foo                          15     10      3      2      7      300      232\n"
         ": Directory: ." +
         s + "empty" + s + "deep\n" + kHeader +
         "x                             5      3      1      1      3       90       60\n"
         ":deep (1)                     5      3      1      1      3       90       60\n"
         "\n"
         ":empty (1)                    5      3      1      1      3       90       60\n"
         "\n"
         ": Directory: ." +
         s + "lib\n" + kHeader +
         "util                         24     17      4      3     16      240      180\n"
         ":lib (1)                     24     17      4      3     16      240      180\n"
         "\n"
         ":. (4)                       54     30     16      8     26      930      472\n"
         "\n";
}
const std::string kExampleLogBody =
    std::string(": Directory: .\n") + kLogHeader +
    "bar                          10      0      8      2      0      300        0    Nan  0.200    Nan    Nan\n"
    "foo                          15     10      3      2      7      300      232  0.300  0.133  0.700 23.200\n"
    ": Directory: ./empty/deep\n" +
    kLogHeader +
    "x                             5      3      1      1      3       90       60  0.333  0.200  1.000 20.000\n"
    ":deep (1)                     5      3      1      1      3       90       60  0.333  0.200  1.000 20.000\n"
    "\n"
    ":empty (1)                    5      3      1      1      3       90       60  0.333  0.200  1.000 20.000\n"
    "\n"
    ": Directory: ./lib\n" +
    kLogHeader +
    "util                         24     17      4      3     16      240      180  0.235  0.125  0.941 10.588\n"
    ":lib (1)                     24     17      4      3     16      240      180  0.235  0.125  0.941 10.588\n"
    "\n"
    ":. (4)                       54     30     16      8     26      930      472  0.533  0.148  0.867 15.733\n"
    "\n";

// What Outline must give for the example: one space of indent per level, and the root's own
// modules ahead of its directories. The directory empty is a node of its own although it shows up
// just as a part of the path ./empty/deep and in its summary row.
std::string ExampleOutline(char sep) {
  std::string s(1, sep);
  return "D . (4) 54\n"
         " M ." +
         s +
         "bar 10\n"
         " M ." +
         s +
         "foo 15\n"
         " D ." +
         s +
         "empty (1) 5\n"
         "  D ." +
         s + "empty" + s +
         "deep (1) 5\n"
         "   M ." +
         s + "empty" + s + "deep" + s +
         "x 5\n"
         " D ." +
         s +
         "lib (1) 24\n"
         "  M ." +
         s + "lib" + s + "util 24\n";
}

// A module row with every counter the same small value.
std::string Row(const std::string& label, int v) {
  // Lays out a row as the report does: the label padded to 24, five fields of width 7, then two of
  // width 9. Row("a", 1) thus has its first count in column 31. A label of 24 characters or more
  // is not cut, and the numbers follow it. The padding is an unsigned subtraction, so `v` may be
  // at most seven characters wide.
  std::string row = label;
  if (row.size() < 24) row.resize(24, ' ');
  const std::string n = std::to_string(v);
  for (int f = 0; f < 5; ++f) row += std::string(7 - n.size(), ' ') + n;
  for (int f = 0; f < 2; ++f) row += std::string(9 - n.size(), ' ') + n;
  return row + "\n";
}
// A summary-style row (label ":name (n)") and its empty line.
std::string Sum(const std::string& label, int v) { return Row(label, v) + "\n"; }

// A report that must be accepted, and the outline of its tree. `report` is final here: each entry
// has been through Ends already, unlike the texts in BadCase.
struct ReadCase {
  const char* what;
  std::string report;
  std::string outline;
};

// Reports that must be read, each with the full outline it gives. They cover labels that look like
// other lines, rows without a base name, roots of different spelling, wide numbers and reports
// without modules.
TEST(ReadReport, Trees) {
  // Some expectations need a second look. A root ending in a separator has an empty last part, so
  // its summary row is ": (2)" and its children are joined with a second separator, as in
  // src//lib. With files that have an empty base name as well, two equal rows ": (1)" follow each
  // other: the first is the module, the second the root. The scanned count may exceed the
  // directories shown, as in the report without any module, which claims 3.
  const ReadCase cases[] = {
      {"the worked example, console", Ends(Console(".", ExampleBody('/'), 4)), ExampleOutline('/')},
      {"the worked example, log", Ends(Log(".", kExampleLogBody, 4)), ExampleOutline('/')},
      {"line feeds without carriage returns", Ends(Console(".", ExampleBody('/'), 4), true),
       ExampleOutline('/')},
      {"the Windows build's backslashes", Ends(Console(".", ExampleBody('\\'), 4)),
       ExampleOutline('\\')},
      {"files with an empty base name before the first named module",
       Ends(Console(".",
                    ": Directory: .\n" + std::string(kHeader) + Sum(": (2)", 1) + Row("a", 1) +
                        Sum(":. (3)", 2),
                    1)),
       "D . (3) 2\n M ./ (2) 1\n M ./a 1\n"},
      {"a file with an empty base name after a named module",
       Ends(Console(
           ".",
           ": Directory: .\n" + std::string(kHeader) + Row("a", 1) + Row("", 1) + Sum(":. (2)", 2),
           1)),
       "D . (2) 2\n M ./a 1\n M ./ 1\n"},
      {"only files with an empty base name",
       Ends(Console(
           ".", ": Directory: .\n" + std::string(kHeader) + Sum(": (2)", 1) + Sum(":. (2)", 1), 1)),
       "D . (2) 1\n M ./ (2) 1\n"},
      {"a root given with a trailing separator",
       Ends(Console("src/",
                    ": Directory: src/\n" + std::string(kHeader) + Row("a", 1) +
                        ": Directory: src//lib\n" + kHeader + Row("b", 1) + Sum(":lib (1)", 1) +
                        Sum(": (2)", 2),
                    2)),
       "D src/ (2) 2\n M src//a 1\n D src//lib (1) 1\n  M src//lib/b 1\n"},
      {"a trailing separator and a first row of files with an empty base name",
       Ends(Console(
           "src/", ": Directory: src/\n" + std::string(kHeader) + Sum(": (1)", 1) + Sum(": (1)", 1),
           1)),
       "D src/ (1) 1\n M src// 1\n"},
      {"a Windows root with a drive",
       Ends(Console("C:\\work",
                    ": Directory: C:\\work\\lib\n" + std::string(kHeader) + Row("a", 1) +
                        Sum(":lib (1)", 1) + Sum(":work (1)", 1),
                    2)),
       "D C:\\work (1) 1\n D C:\\work\\lib (1) 1\n  M C:\\work\\lib\\a 1\n"},
      {"labels with spaces, ending in digits, of 24 characters and more",
       Ends(Console(".",
                    ": Directory: .\n" + std::string(kHeader) + Row("my file 2", 1) +
                        Row("file10", 1) + Row("abcdefghijklmnopqrstuvwx", 1) +
                        Row("a_really_long_module_name2", 1) + Sum(":. (4)", 4),
                    1)),
       "D . (4) 4\n M ./my file 2 1\n M ./file10 1\n M ./abcdefghijklmnopqrstuvwx 1\n"
       " M ./a_really_long_module_name2 1\n"},
      {"numbers as wide as their fields or wider, each after one space",
       Ends(Console(
           ".",
           ": Directory: .\n" + std::string(kHeader) +
               "big                     1000000 10000000      0      0      0 123456789 1234567890\n"
               "abcdefghijklmnopqrstuvwx 1234567      0      0      0      0        0        0\n"
               ":. (2)                  2234567 10000000      0      0      0 123456789 1234567890\n\n",
           1)),
       "D . (2) 2234567\n M ./big 1000000\n M ./abcdefghijklmnopqrstuvwx 1234567\n"},
      {"log ratios of 100 and more, each after one space",
       Ends(Log(
           ".",
           ": Directory: .\n" + std::string(kLogHeader) +
               "wide                        100      1    100      0      0        0        1 100.000  0.000  "
               "0.000  1.000\n"
               ":. (1)                      100      1    100      0      0        0        1 100.000  0.000  "
               "0.000  1.000\n\n",
           1)),
       "D . (1) 100\n M ./wide 100\n"},
      {"a module named like a summary row, a heading and the closing line",
       Ends(Console(".",
                    ": Directory: .\n" + std::string(kHeader) + Row(":x (1)", 1) +
                        Row(": Directory: x", 1) + Row(": Directories scanned: 1", 1) +
                        Sum(":. (3)", 3),
                    1)),
       "D . (3) 3\n M ./:x (1) 1\n M ./: Directory: x 1\n M ./: Directories scanned: 1 1\n"},
      // The Windows build cuts names at \ and :, so its reader must not cut
      // the labels of a POSIX report there.
      {"labels holding the other build's delimiters",
       Ends(Console(".",
                    ": Directory: .\n" + std::string(kHeader) + Row("a\\b:c", 1) + Sum(":. (1)", 1),
                    1)),
       "D . (1) 1\n M ./a\\b:c 1\n"},
      {"a directory named like a summary label",
       Ends(Console(".",
                    ": Directory: ./lib (2)\n" + std::string(kHeader) + Row("a", 1) +
                        Sum(":lib (2) (1)", 1) + Sum(":. (1)", 1),
                    2)),
       "D . (1) 1\n D ./lib (2) (1) 1\n  M ./lib (2)/a 1\n"},
      {"directories without files of their own, several levels",
       Ends(Console(".",
                    ": Directory: ./a/b/c\n" + std::string(kHeader) + Row("x", 1) +
                        Sum(":c (1)", 1) + Sum(":b (1)", 1) + Sum(":a (1)", 1) + Sum(":. (1)", 1),
                    5)),
       "D . (1) 1\n D ./a (1) 1\n  D ./a/b (1) 1\n   D ./a/b/c (1) 1\n    M ./a/b/c/x 1\n"},
      {"a module of empty files",
       Ends(Console(
           ".",
           ": Directory: .\n" + std::string(kHeader) + Row("e", 0) + Row("f", 1) + Sum(":. (2)", 1),
           1)),
       "D . (2) 1\n M ./e 0\n M ./f 1\n"},
      {"no module at all", Ends(Console(".", "", 3)), "D . (0) 0\n"},
      {"the console's messages about arguments",
       Ends("\n" + std::string(kBanner) +
            ": *** Unrecognized switch: /x\n: *** Unrecognized parameter: y\n" +
            Console(".", ExampleBody('/'), 4).substr(1 + sizeof kBanner - 1)),
       ExampleOutline('/')},
  };
  // The native separator passed is / for each case, so the backslash cases pass only if the
  // separator is taken from the report itself.
  for (const ReadCase& c : cases) {
    Tree tree;
    ReadError error;
    // Fatal, unlike the check below: after a refusal the tree is unspecified and its outline would
    // say nothing.
    ASSERT_TRUE(Read(c.report, '/', tree, error))
        << c.what << ": line " << error.Line << ": " << error.Message;
    EXPECT_EQ(Outline(tree), c.outline) << c.what;
  }
}

// Checks what an outline leaves out: the separator, the scanned count, the root's names, complete
// sets of counters, and whether a directory has files of its own.
TEST(ReadReport, CountersRatiosAndRootFacts) {
  Tree tree;
  ReadError error;
  // Two inputs are set against the easy answer. The native separator is a backslash while the
  // headings join with /, and 7 directories are scanned while 4 are shown; both values must come
  // from the report.
  ASSERT_TRUE(Read(Ends(Log(".", kExampleLogBody, 7)), '\\', tree, error)) << error.Message;
  EXPECT_EQ(tree.Separator, '/');
  EXPECT_EQ(tree.DirectoriesScanned, 7);
  EXPECT_EQ(tree.RootPath, ".");
  EXPECT_EQ(tree.Root().Name, ".");
  // The order of the columns in a row is total, code, comment, blank, terminators, characters,
  // code characters. As no two of the root's seven values are equal, swapped columns would show
  // here.
  const Counters root =
      test::Counts("total 54 code 30 comment 16 blank 8 term 26 chars 930 codechars 472");
  EXPECT_EQ(tree.Root().Counts, root);
  // Children keep the order of the report: bar is 0, foo 1, empty 2 and lib 3. The indexes here
  // and below depend on that.
  const Node& foo = tree.Nodes[static_cast<size_t>(tree.Root().Children[1])];
  const Counters fooCounts =
      test::Counts("total 15 code 10 comment 3 blank 2 term 7 chars 300 codechars 232");
  EXPECT_EQ(foo.Name, "foo");
  EXPECT_EQ(foo.Counts, fooCounts);
  // The root has a table with rows of its own, whereas empty is known just through deep and its
  // summary row, so the flag must differ between them.
  EXPECT_TRUE(tree.Root().HasFiles);
  EXPECT_FALSE(tree.Nodes[static_cast<size_t>(tree.Root().Children[2])].HasFiles);  // empty
}

// A report of the root alone shows no joined path: the root's own path, or
// else the reading build, gives the separator of the module paths.
TEST(ReadReport, SeparatorOfAReportOfOneDirectory) {
  // `label` is the last part of `root` as the summary row prints it: "b" for a/b, and nothing for
  // src/. With the root "." nothing shows the separator and `native` decides. In the other four
  // cases `native` is the opposite of the expected answer, so falling back on it would fail.
  const struct {
    std::string root;
    std::string label;
    char native;
    char separator;
  } cases[] = {
      {".", ".", '/', '/'},     {".", ".", '\\', '\\'},          {"src/", "", '\\', '/'},
      {"src\\", "", '/', '\\'}, {"C:\\work", "work", '/', '\\'}, {"a/b", "b", '\\', '/'},
  };
  for (const auto& c : cases) {
    Tree tree;
    ReadError error;
    // One table and one module, with the root's summary row right after, so no heading with a
    // joined path can settle the separator.
    const std::string report = Ends(Console(
        c.root,
        ": Directory: " + c.root + "\n" + kHeader + Row("a", 1) + Sum(":" + c.label + " (1)", 1),
        1));
    ASSERT_TRUE(Read(report, c.native, tree, error)) << c.root << ": " << error.Message;
    EXPECT_EQ(tree.Separator, c.separator) << c.root;
  }
}

// A report that must be refused, written with bare line feeds; the loop of the test adds the
// carriage returns.
struct BadCase {
  const char* what;
  std::string report;
  // 1-based. For a text that ends after a complete line this is the line that should have
  // followed, one past the last.
  int64_t line;
  // Matched as a substring, so a case can leave out the tail of a long message or the quoted rest
  // of a row.
  std::string message;  // a part of the message
};

// Reports that must be refused, each for one reason: no report at all, cut short, a run that
// stopped or failed, sums that do not agree, or lines out of place.
TEST(ReadReport, RefusedReports) {
  const std::string example = Console(".", ExampleBody('/'), 4);
  const std::string table = ": Directory: .\n" + std::string(kHeader);
  auto cut = [&example](const std::string& after) {
    return example.substr(0, example.find(after) + after.size());
  };
  // The example's first n lines, each with its line end.
  auto lines = [&example](int n) {
    size_t end = 0;
    for (int i = 0; i < n; ++i) end = example.find('\n', end) + 1;
    return example.substr(0, end);
  };
  const BadCase cases[] = {
      {"not a report", "hello\n", 1,
       "this is not a brindle report: expected the banner ': === Brindle v...', found 'hello'"},
      {"not a report, and no line end", "GIF89a\x01\x02", 1,
       "this is not a brindle report: expected the banner ': === Brindle v...', found 'GIF89a"},
      {"an empty console line, then not a report", "\nhello\n", 2,
       "this is not a brindle report: expected the banner"},
      {"empty", "", 1, "the file is empty: a report begins with the banner ': === Brindle v...'"},
      {"cut inside the banner", ": === Brin", 1,
       "the report ends early, in the middle of this line (it has no line end)"},
      {"the run stopped before its root", Log(".", "", 1).substr(0, sizeof kBanner - 1), 4,
       "the report ends early, where ': Home Directory is ...' was expected: the run was stopped or failed, or the "
       "text was cut short"},
      {"illegal file specification",
       "\n" + std::string(kBanner) + ": *** Illegal file specification: *\n", 5,
       "the run stopped: Illegal file specification: *"},
      {"no such directory",
       "\n" + std::string(kBanner) + ": Home Directory is nowhere\n: *** No such directory!\n", 6,
       "the run stopped: no such directory nowhere"},
      {"cut in a table", cut("foo "), 10,
       "the report ends early, in the middle of this line (it has no line end): the run was stopped or failed"},
      {"cut after the closing line, inside its line end", example.substr(0, example.size() - 1), 26,
       "the report ends early, in the middle of this line"},
      {"a line without a line end after the closing line", example + "more", 27,
       "expected the end of the report after ': === Brindle done.', found a line without a line end"},
      {"cut right after a summary row that ends a table", lines(14), 15,
       "the report ends early, where the empty line after the summary row of ./empty/deep was expected"},
      {"cut right after the summary row of a directory without a table", lines(16), 17,
       "the report ends early, where the empty line after the summary row of ./empty was expected"},
      {"cut right after the root's summary row", lines(23), 24,
       "the report ends early, where the empty line after the summary row of . was expected"},
      {"cut after a module row", cut("232\n"), 11, "where the summary row of . was expected"},
      {"cut after a heading", cut("deep\n"), 12, "where the column header of a table was expected"},
      {"cut before the closing line",
       cut(":. (4)                       54     30     16      8     26      930      472\n\n"), 25,
       "where ': Directories scanned: N' was expected"},
      {"cut before the last line", cut("scanned: 4\n"), 26,
       "where ': === Brindle done.' was expected"},
      {"the console's failure report",
       cut("232\n") +
           "Exception EInOutError in module brindle at 00401060.\nFile access denied.\n\n",
       11,
       "the run failed: Exception EInOutError in module brindle at 00401060. File access denied."},
      // Text from the report reaches a message only escaped and cut.
      {"a failure report with an escape sequence",
       cut("232\n") + "Exception EInOutError in module \x1b]0;pwned\x07 at 00401060.\nFile\r\n\n",
       11, "the run failed: Exception EInOutError in module \\x1B]0;pwned\\x07 at 00401060. File"},
      {"a long failure report",
       cut("232\n") + "Exception " + std::string(300, 'K') + " in module b at 00401060.\n" +
           std::string(300, 'e') + "\n\n",
       11,
       "the run failed: Exception " + std::string(70, 'K') + "... " + std::string(80, 'e') + "..."},
      {"an illegal file specification with control bytes",
       "\n" + std::string(kBanner) +
           ": *** Illegal file specification: a\x1b[2J\x9b"
           "1m\n",
       5, "the run stopped: Illegal file specification: a\\x1B[2J\\x9B1m"},
      {"no such directory, its name with a CR",
       "\n" + std::string(kBanner) + ": Home Directory is now\rhere\n: *** No such directory!\n", 6,
       "the run stopped: no such directory now\\x0Dhere"},
      {"a summary row missing below a long path with an escape",
       Console(".",
               ": Directory: ./\x1b" + std::string(300, 'a') + "\n" + std::string(kHeader) +
                   Row("x", 1) + ": Directory: ./b\n" + kHeader + Row("y", 1),
               3),
       10,
       "expected the summary row of ./\\x1B" + std::string(237, 'a') +
           "... or a directory below it, found the heading of './b'"},
      {"a total that does not add up",
       Console(".", table + Row("a", 1) + Row("b", 2) + Sum(":. (2)", 2), 1), 11,
       "the summary row of . reads Total 2, but the rows below it add up to 3"},
      {"members that do not add up", Console(".", table + Row("a", 1) + Sum(":. (2)", 1), 1), 10,
       "the summary row of . counts 2 modules, but the rows below it hold 1"},
      {"a summary row of another directory",
       Console(".",
               ": Directory: ./lib\n" + std::string(kHeader) + Row("a", 1) + Sum(":src (1)", 1), 2),
       10, "expected the summary row of ./lib (':lib (N)'), found ':src (1)"},
      {"a summary row missing",
       Console(".",
               ": Directory: ./a\n" + std::string(kHeader) + Row("x", 1) + ": Directory: ./b\n" +
                   kHeader + Row("y", 1),
               3),
       10, "expected the summary row of ./a or a directory below it, found the heading of './b'"},
      {"a second table of one directory",
       Console(".",
               table + Row("x", 1) + ": Directory: ./a\n" + kHeader + Row("y", 1) +
                   Sum(":a (1)", 1) + table,
               2),
       15, "a second table of ."},
      {"a line that fits no rule", Console(".", table + "hello world\n" + Sum(":. (1)", 1), 1), 9,
       "expected a row of a name and 7 counts, each after a space, found 'hello world'"},
      {"an empty line in a table",
       Console(".", table + Row("a", 1) + Row("b", 1) + "\n" + Row("c", 1) + Sum(":. (3)", 3), 1),
       10, "expected the summary row of . (':. (N)'), found 'b "},
      {"numbers that ran together, as older versions wrote them",
       Console(
           ".",
           table +
               "big                     100000010000000      0      0      0        0        0\n",
           1),
       9, "expected a row of a name and 7 counts, each after a space, found 'big "},
      {"numbers that ran together after a name that is a number",
       Console(
           ".",
           table +
               "x 2024                  100000010000000      0      0      0        0        0\n",
           1),
       9, "the columns of this row are not where brindle puts them"},
      {"a ratio that does not go with its counts",
       Log(".",
           ": Directory: .\n" + std::string(kLogHeader) +
               "foo                          15     10      3      2      7      300      232  0.301  0.133  0.700 "
               "23.200\n",
           1),
       8, "the columns of this row are not where brindle puts them"},
      {"tables with and without ratio columns",
       Log(".",
           ": Directory: .\n" + std::string(kLogHeader) +
               "x                             5      3      1      1      3       90       60  0.333  0.200  "
               "1.000 20.000\n: Directory: ./a\n" +
               kHeader,
           2),
       10, "this table's header lacks the four ratio columns, the first one's had them"},
      {"a negative counter",
       Console(
           ".",
           table +
               "a                             1     -1      0      0      0        0        0\n",
           1),
       9, "Code is negative in this row"},
      {"fewer directories scanned than shown", Console(".", ExampleBody('/'), 3), 25,
       "3 directories scanned, but the report shows 4"},
      {"one directory scanned, fewer than shown", Console(".", ExampleBody('/'), 1), 25,
       "1 directory scanned, but the report shows 4"},
      {"text after the closing line", example + "more\n", 27,
       "expected the end of the report after ': === Brindle done.', found 'more'"},
      {"separators of both builds",
       Console(".",
               ": Directory: ./a\n" + std::string(kHeader) + Row("x", 1) + Sum(":a (1)", 1) +
                   ": Directory: .\\b\n" + kHeader,
               3),
       12, "is joined with \\, the ones before with /"},
      {"a row after the root's summary row",
       Console(".", table + Row("a", 1) + Sum(":. (1)", 1) + Row("b", 1), 1), 12,
       "expected ': Directories scanned: N' after the root's summary row, found 'b"},
      {"a summary row before any table", Console(".", Sum(":. (1)", 1), 1), 7,
       "expected a directory heading ': Directory: ...' before the first summary row"},
  };
  for (const BadCase& c : cases) {
    Tree tree;
    ReadError error;
    // Ends is applied here for all cases at once. It puts a CR in front of existing line feeds and
    // so moves no line number. The check is not fatal, so the remaining cases still run after a
    // failure.
    EXPECT_FALSE(Read(Ends(c.report), '/', tree, error)) << c.what;
    EXPECT_EQ(error.Line, c.line) << c.what << ": " << error.Message;
    // The message is added to the output on a mismatch, as the failed search alone would show
    // nothing but a position.
    EXPECT_NE(error.Message.find(c.message), std::string::npos) << c.what << ": " << error.Message;
  }
}

// Refusals that point at a byte of their line: binary data, and numbers no
// count can hold (2^63 and more; brindle's counts are signed 64-bit).
TEST(ReadReport, RefusalsWithAColumn) {
  // The rows below are written out by hand, since Row cannot make numbers this wide.
  const std::string table = ": Directory: .\n" + std::string(kHeader);
  const std::string example = Console(".", ExampleBody('/'), 4);
  const struct {
    const char* what;
    std::string report;
    int64_t line;
    int64_t column;
    std::string message;
  } cases[] = {
      {"a program",
       std::string("\x7f"
                   "ELF\x02\x01\x01\0\0\0",
                   10),
       1, 8,
       "this is not a report but binary data: a NUL byte (byte 8 of the file), which no report holds"},
      {"an image", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), 3, 1,
       "a NUL byte (byte 9 of the file)"},
      {"a report with a NUL byte in a row",
       Ends(example.substr(0, example.find("foo") + 1) + '\0' +
            example.substr(example.find("foo") + 2)),
       10, 2, "this is not a report but binary data"},
      {"2^64 as a count",
       Console(
           ".",
           table +
               "a                             1 18446744073709551616      0      0      0        0        0\n",
           1),
       9, 33,
       "the number 18446744073709551616 is too large: a count holds at most 9223372036854775807"},
      {"2^63 as a count",
       Console(
           ".",
           table + "a        9223372036854775808      0      0      0      0        0        0\n",
           1),
       9, 10, "the number 9223372036854775808 is too large"},
      {"2^64 modules in a summary row",
       Console(".", table + Row("a", 1) + Sum(":. (18446744073709551616)", 1), 1), 10, 5,
       "the number 18446744073709551616 is too large"},
      {"2^64 directories scanned",
       Console(".", "", 1).substr(0, Console(".", "", 1).find("scanned: ") + 9) +
           "18446744073709551616\n: === Brindle done.\n",
       7, 24, "the number 18446744073709551616 is too large"},
  };
  for (const auto& c : cases) {
    Tree tree;
    ReadError error;
    // The text goes in as it is, without Ends: an added CR before each line feed would move the
    // image's NUL from byte 9 to byte 11. The one case that wants CR LF calls Ends itself.
    EXPECT_FALSE(Read(c.report, '/', tree, error)) << c.what;
    EXPECT_EQ(error.Line, c.line) << c.what << ": " << error.Message;
    // For the binary cases the exact place is checked for the whole read alone, as Read skips that
    // comparison in blocks when a NUL byte is present.
    EXPECT_EQ(error.Column, c.column) << c.what << ": " << error.Message;
    EXPECT_NE(error.Message.find(c.message), std::string::npos) << c.what << ": " << error.Message;
  }
}

// The largest count there is reads back exactly.
TEST(ReadReport, CountsUpTo2To63Minus1) {
  // This is 2^63 - 1, one less than the smallest number refused above.
  const std::string big = "9223372036854775807";
  // With a single module the root's total equals the module's, so adding up the rows reaches the
  // limit without passing it. A second module with any lines would go beyond what a count holds.
  const std::string report =
      Console(".",
              ": Directory: .\n" + std::string(kHeader) + "a                       " + big +
                  "      0      0      0      0        0        0\n:. (1)                  " + big +
                  "      0      0      0      0        0        0\n\n",
              1);
  Tree tree;
  ReadError error;
  ASSERT_TRUE(Read(Ends(report), '/', tree, error)) << error.Line << ": " << error.Message;
  // Compared as an integer, so a value rounded on the way, as through a double, would be noticed.
  EXPECT_EQ(tree.Root().Counts.TotalLines, INT64_MAX);
}

}  // namespace
}  // namespace brindle::report
