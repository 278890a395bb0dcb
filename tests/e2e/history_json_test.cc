// brindle-history's history mode on repositories made here with git: the
// whole JSON and CSV of a small history (a merge, a rename, a link that
// follows a file elsewhere, names that differ in case, a directory that
// goes), the ranges, a deep chain, a missing object and its trouble.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "e2e/history_harness.h"

namespace brindle::e2e {
namespace {

// Seven commits, each on its own day: main and a side branch from the
// second, merged at the sixth. a/alias.c is a link to b/x.c, so a's counts
// change where only b changes; cases/ holds foo.c, Foo.cpp and foo.h, whose
// rows foo, Foo, foo make two modules; docs.d is never walked.
const char kHistoryScript[] = R"sh(
set -e
at() { GIT_AUTHOR_DATE="2026-12-$1T12:00:00Z" GIT_COMMITTER_DATE="2026-12-$1T12:00:00Z" git commit -qm "$2"; }
git init -q -b main
mkdir -p lib a b cases
printf 'int main;\n' > main.c
printf 'u;\n// c\n' > lib/util.c
printf 'x;\n' > b/x.c
ln -s ../b/x.c a/alias.c
printf 'f;\n' > cases/foo.c; printf 'F;\n' > cases/Foo.cpp; printf '\n' > cases/foo.h
git add -A; at 01 'first'
printf 'h;\n' > lib/util.h; mkdir docs.d; printf 'd;\n' > docs.d/x.c
git add -A; at 02 'util.h, and a <b>dir</b> with a dot'
git checkout -q -b side
git mv lib/util.c lib/tools.c; at 04 'rename util.c to tools.c'
git checkout -q main
printf 'int main;\nint two;\n' > main.c; git add -A; at 03 'main grows'
printf 'x;\ny;\n' > b/x.c; git add -A; at 05 'b/x.c grows: a/alias.c follows'
GIT_AUTHOR_DATE="2026-12-06T12:00:00Z" GIT_COMMITTER_DATE="2026-12-06T12:00:00Z" git merge -q --no-edit side -m 'merge side'
git rm -rq lib; at 07 'lib goes'
)sh";

void MakeHistory(const TempTree& tree) {
  tree.MakeDir("repo");
  SHELL(tree, tree.At("repo"), kHistoryScript);
}

// The CSV's rows after its header, each split into its fields.
std::vector<std::vector<std::string>> CsvRows(const std::string& csv) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row(1);
  bool quoted = false;
  bool header = true;
  for (size_t i = 0; i < csv.size(); ++i) {
    const char c = csv[i];
    if (quoted) {
      if (c == '"' && i + 1 < csv.size() && csv[i + 1] == '"') {
        row.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        row.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      row.emplace_back();
    } else if (c == '\r' && i + 1 < csv.size() && csv[i + 1] == '\n') {
      if (!header) rows.push_back(row);
      header = false;
      row.assign(1, std::string());
      ++i;
    } else {
      row.back() += c;
    }
  }
  return rows;
}

// The commits' ids, the first column of the CSV.
std::vector<std::string> CsvCommits(const std::string& csv) {
  std::vector<std::string> ids;
  for (const auto& row : CsvRows(csv)) ids.push_back(row.front());
  return ids;
}

// The seven numbers of the report's row that starts with `label`.
std::vector<std::string> ReportRow(const std::string& report, const std::string& label) {
  std::vector<std::string> numbers;
  const size_t at = report.find("\r\n" + label);
  if (at == std::string::npos) return numbers;
  std::string number;
  for (size_t i = at + 2 + label.size(); i <= report.size(); ++i) {
    if (i < report.size() && report[i] >= '0' && report[i] <= '9') {
      number += report[i];
    } else if (!number.empty()) {
      numbers.push_back(number);
      number.clear();
    }
    if (i == report.size() || report[i] == '\r') break;
  }
  return numbers;
}

// The fixture's commits, in the history's order, by subject.
const char* const kFirst = "0a7b730973c1d529cec48579be83612e51575fca";
const char* const kSecond = "aedd617daebbd986293ee5b62e80bfea04a2d0d3";
const char* const kMainGrows = "496ac3cecd90c5b1f596de31091b9922c872d8a1";
const char* const kRename = "878a3d84e030996c9e639b31a059cdff1b966e15";
const char* const kXGrows = "59cb91565db48155db94d9612fc271ed3024cd75";
const char* const kMerge = "aac44977a24181984d8e7ae951a250aed59c1b93";
const char* const kLibGoes = "270f915c2c538cab6200a30965a637a192f4e670";

// Oldest first, parents before children, ties by committer time: the side
// branch's rename (day 4) falls between main's commits of days 3 and 5, so
// main.c's series goes 1, 2, 1, 2 lines. lib/util keeps its name over the
// rename (util.h stays) and lib/tools appears only where tools.c is.
TEST(HistoryJson, WholeHistory) {
  SKIP_WITHOUT_HISTORY();
  TempTree tree;
  MakeHistory(tree);
  const std::string expected =
      R"json({"format":"brindle-history","version":1,"separator":"/","counters":["total_lines","code_lines","comment_lines","blank_lines","terminators","total_chars","code_chars"],"commits":[)json"
      "\n"
      R"json({"id":"0a7b730973c1d529cec48579be83612e51575fca","parents":[],"author_time":1796126400,"committer_time":1796126400,"subject":"first"},)json"
      "\n"
      R"json({"id":"aedd617daebbd986293ee5b62e80bfea04a2d0d3","parents":["0a7b730973c1d529cec48579be83612e51575fca"],"author_time":1796212800,"committer_time":1796212800,"subject":"util.h, and a \u003cb>dir\u003c/b> with a dot"},)json"
      "\n"
      R"json({"id":"496ac3cecd90c5b1f596de31091b9922c872d8a1","parents":["aedd617daebbd986293ee5b62e80bfea04a2d0d3"],"author_time":1796299200,"committer_time":1796299200,"subject":"main grows"},)json"
      "\n"
      R"json({"id":"878a3d84e030996c9e639b31a059cdff1b966e15","parents":["aedd617daebbd986293ee5b62e80bfea04a2d0d3"],"author_time":1796385600,"committer_time":1796385600,"subject":"rename util.c to tools.c"},)json"
      "\n"
      R"json({"id":"59cb91565db48155db94d9612fc271ed3024cd75","parents":["496ac3cecd90c5b1f596de31091b9922c872d8a1"],"author_time":1796472000,"committer_time":1796472000,"subject":"b/x.c grows: a/alias.c follows"},)json"
      "\n"
      R"json({"id":"aac44977a24181984d8e7ae951a250aed59c1b93","parents":["59cb91565db48155db94d9612fc271ed3024cd75","878a3d84e030996c9e639b31a059cdff1b966e15"],"author_time":1796558400,"committer_time":1796558400,"subject":"merge side"},)json"
      "\n"
      R"json({"id":"270f915c2c538cab6200a30965a637a192f4e670","parents":["aac44977a24181984d8e7ae951a250aed59c1b93"],"author_time":1796644800,"committer_time":1796644800,"subject":"lib goes"}],)json"
      "\n"
      R"json("tree":{"name":".","path":".","kind":"directory","runs":{"from":[0,1,2,3,4,6],"total_lines":[8,9,10,9,12,9],"code_lines":[6,7,8,7,10,8],"comment_lines":[1,1,1,1,1,0],"blank_lines":[1,1,1,1,1,1],"terminators":[6,7,8,7,10,8],"total_chars":[23,25,33,25,37,29],"code_chars":[13,14,21,14,23,21]})json"
      R"json(,"children":[{"name":"main","path":"./main","kind":"module","runs":{"from":[0,2,3,4],"total_lines":[1,2,1,2],"code_lines":[1,2,1,2],"comment_lines":[0,0,0,0],"blank_lines":[0,0,0,0],"terminators":[1,2,1,2],"total_chars":[9,17,9,17],"code_chars":[8,15,8,15]}})json"
      R"json(,{"name":"a","path":"./a","kind":"directory","runs":{"from":[0,4],"total_lines":[1,2],"code_lines":[1,2],"comment_lines":[0,0],"blank_lines":[0,0],"terminators":[1,2],"total_chars":[2,4],"code_chars":[1,2]})json"
      R"json(,"children":[{"name":"alias","path":"./a/alias","kind":"module","runs":{"from":[0,4],"total_lines":[1,2],"code_lines":[1,2],"comment_lines":[0,0],"blank_lines":[0,0],"terminators":[1,2],"total_chars":[2,4],"code_chars":[1,2]}}]})json"
      R"json(,{"name":"b","path":"./b","kind":"directory","runs":{"from":[0,4],"total_lines":[1,2],"code_lines":[1,2],"comment_lines":[0,0],"blank_lines":[0,0],"terminators":[1,2],"total_chars":[2,4],"code_chars":[1,2]})json"
      R"json(,"children":[{"name":"x","path":"./b/x","kind":"module","runs":{"from":[0,4],"total_lines":[1,2],"code_lines":[1,2],"comment_lines":[0,0],"blank_lines":[0,0],"terminators":[1,2],"total_chars":[2,4],"code_chars":[1,2]}}]})json"
      R"json(,{"name":"cases","path":"./cases","kind":"directory","runs":{"from":[0],"total_lines":[3],"code_lines":[2],"comment_lines":[0],"blank_lines":[1],"terminators":[2],"total_chars":[4],"code_chars":[2]})json"
      R"json(,"children":[{"name":"foo","path":"./cases/foo","kind":"module","runs":{"from":[0],"total_lines":[2],"code_lines":[1],"comment_lines":[0],"blank_lines":[1],"terminators":[1],"total_chars":[2],"code_chars":[1]}})json"
      R"json(,{"name":"Foo","path":"./cases/Foo","kind":"module","runs":{"from":[0],"total_lines":[1],"code_lines":[1],"comment_lines":[0],"blank_lines":[0],"terminators":[1],"total_chars":[2],"code_chars":[1]}}]})json"
      R"json(,{"name":"lib","path":"./lib","kind":"directory","runs":{"from":[0,1,6],"total_lines":[2,3,null],"code_lines":[1,2,null],"comment_lines":[1,1,null],"blank_lines":[0,0,null],"terminators":[1,2,null],"total_chars":[6,8,null],"code_chars":[1,2,null]})json"
      R"json(,"children":[{"name":"tools","path":"./lib/tools","kind":"module","runs":{"from":[0,3,4,5,6],"total_lines":[null,2,null,2,null],"code_lines":[null,1,null,1,null],"comment_lines":[null,1,null,1,null],"blank_lines":[null,0,null,0,null],"terminators":[null,1,null,1,null],"total_chars":[null,6,null,6,null],"code_chars":[null,1,null,1,null]}})json"
      R"json(,{"name":"util","path":"./lib/util","kind":"module","runs":{"from":[0,1,3,4,5,6],"total_lines":[2,3,1,3,1,null],"code_lines":[1,2,1,2,1,null],"comment_lines":[1,1,0,1,0,null],"blank_lines":[0,0,0,0,0,null],"terminators":[1,2,1,2,1,null],"total_chars":[6,8,2,8,2,null],"code_chars":[1,2,1,2,1,null]}}]}]}})json"
      "\n";

  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--json"}, std::vector<std::string>{"--json", "main"},
        std::vector<std::string>{"--json", "-o", "-"}}) {
    const RunResult r = RunHistory(tree.At("repo"), args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, expected);
  }
}

TEST(HistoryJson, Csv) {
  SKIP_WITHOUT_HISTORY();
  TempTree tree;
  MakeHistory(tree);
  const RunResult r = RunHistory(tree.At("repo"), {"--csv"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  std::string header = "commit,committer_time,subject,missing";
  for (const char* path : {".", "./a", "./b", "./cases", "./lib"}) {
    for (const char* counter : {"total_lines", "code_lines", "comment_lines", "blank_lines",
                                "terminators", "total_chars", "code_chars"}) {
      header += std::string(",") + path + " " + counter;
    }
  }
  EXPECT_EQ(
      r.out,
      header + "\r\n" + kFirst +
          ",2026-12-01T12:00:00Z,first,0,8,6,1,1,6,23,13,1,1,0,0,1,2,1,1,1,0,0,1,2,1,3,2,0,1,"
          "2,4,2,2,1,1,0,1,6,1\r\n" +
          kSecond +
          ",2026-12-02T12:00:00Z,\"util.h, and a <b>dir</b> with a dot\",0,9,7,1,1,7,25,14,1,"
          "1,0,0,1,2,1,1,1,0,0,1,2,1,3,2,0,1,2,4,2,3,2,1,0,2,8,2\r\n" +
          kMainGrows +
          ",2026-12-03T12:00:00Z,main grows,0,10,8,1,1,8,33,21,1,1,0,0,1,2,1,1,1,0,0,1,2,1,3,"
          "2,0,1,2,4,2,3,2,1,0,2,8,2\r\n" +
          kRename +
          ",2026-12-04T12:00:00Z,rename util.c to tools.c,0,9,7,1,1,7,25,14,1,1,0,0,1,2,1,1,1,"
          "0,0,1,2,1,3,2,0,1,2,4,2,3,2,1,0,2,8,2\r\n" +
          kXGrows +
          ",2026-12-05T12:00:00Z,b/x.c grows: a/alias.c follows,0,12,10,1,1,10,37,23,2,2,0,0,"
          "2,4,2,2,2,0,0,2,4,2,3,2,0,1,2,4,2,3,2,1,0,2,8,2\r\n" +
          kMerge +
          ",2026-12-06T12:00:00Z,merge side,0,12,10,1,1,10,37,23,2,2,0,0,2,4,2,2,2,0,0,2,4,2,"
          "3,2,0,1,2,4,2,3,2,1,0,2,8,2\r\n" +
          kLibGoes +
          ",2026-12-07T12:00:00Z,lib goes,0,9,8,0,1,8,29,21,2,2,0,0,2,4,2,2,2,0,0,2,4,2,3,2,0,"
          "1,2,4,2,,,,,,,\r\n");
}

// Where the history goes: the page unless another form is named, to
// brindle-history.html in the working directory (not in the repository -C
// names) or to the file -o names, "-" for standard output; the JSON and the
// CSV to standard output unless -o names a file. A file written is said in
// one line on standard output, its commits counted.
TEST(HistoryJson, WhereTheOutputGoes) {
  SKIP_WITHOUT_HISTORY();
  TempTree tree;
  MakeHistory(tree);
  const auto stdoutOf = [&](const std::vector<std::string>& args) {
    const RunResult r = RunHistory(tree.At("repo"), args);
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
  };
  const std::string page = stdoutOf({"-o", "-"});
  ASSERT_EQ(page.substr(0, 16), "<!DOCTYPE html>\n");
  ASSERT_EQ(page.substr(page.size() - 8), "</html>\n");
  const std::string sidePage = stdoutOf({"-o", "-", "side"});
  const std::string onePage = stdoutOf({"-o", "-", "main~1..main"});
  const std::string json = stdoutOf({"--json"});
  ASSERT_EQ(json.substr(0, 27), "{\"format\":\"brindle-history\"");
  const std::string csv = stdoutOf({"--csv"});
  ASSERT_EQ(csv.substr(0, 36), "commit,committer_time,subject,missin");
  const std::string wrote7 = "brindle-history: wrote brindle-history.html (7 commits)\n";
  const struct {
    const char* cwd;  // in the tree; "" for the tree itself
    std::vector<std::string> args;
    const char* file;  // what is written, in the tree; nullptr: standard output
    const std::string& text;
    std::string out;  // the whole of standard output
  } cases[] = {
      {"repo", {}, "repo/brindle-history.html", page, wrote7},
      {"repo", {"--page"}, "repo/brindle-history.html", page, wrote7},
      {"", {"-C", "repo"}, "brindle-history.html", page, wrote7},
      {"repo/cases", {"-C", ".."}, "repo/cases/brindle-history.html", page, wrote7},
      {"repo",
       {"side"},
       "repo/brindle-history.html",
       sidePage,
       "brindle-history: wrote brindle-history.html (3 commits)\n"},
      {"repo",
       {"main~1..main"},
       "repo/brindle-history.html",
       onePage,
       "brindle-history: wrote brindle-history.html (1 commit)\n"},
      {"repo",
       {"-o", "x.html"},
       "repo/x.html",
       page,
       "brindle-history: wrote x.html (7 commits)\n"},
      {"",
       {"-C", "repo", "--page", "--output=x.html"},
       "x.html",
       page,
       "brindle-history: wrote x.html (7 commits)\n"},
      {"repo", {"-o", "-"}, nullptr, page, page},
      {"repo", {"--page", "-o", "-"}, nullptr, page, page},
      {"repo", {"--json"}, nullptr, json, json},
      {"repo", {"--csv", "-o", "-"}, nullptr, csv, csv},
      {"repo",
       {"--json", "-o", "x.html"},
       "repo/x.html",
       json,
       "brindle-history: wrote x.html (7 commits)\n"},
      {"repo",
       {"--csv", "-o", "g.csv"},
       "repo/g.csv",
       csv,
       "brindle-history: wrote g.csv (7 commits)\n"},
  };
  const std::vector<std::string> top = tree.Names();
  const std::vector<std::string> inRepo = tree.Names("repo");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.cwd) + " " + (c.args.empty() ? "" : c.args.back()));
    const RunResult r = RunHistory(*c.cwd ? tree.At(c.cwd) : tree.path(), c.args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, c.out);
    if (c.file != nullptr) {
      EXPECT_EQ(tree.Read(c.file), c.text);
      std::remove(tree.At(c.file).c_str());
    }
    // Nothing else is made, in the repository or beside it.
    EXPECT_EQ(tree.Names(), top);
    EXPECT_EQ(tree.Names("repo"), inRepo);
  }
}

// The page's own name is written as -o's would be: a directory standing
// there, or a link another user planted in a sticky directory, is refused in
// one line with exit status 2, and neither the directory nor the link's
// target is touched.
TEST(HistoryJson, DefaultPageRefused) {
  SKIP_WITHOUT_HISTORY();
  TempTree tree;
  MakeHistory(tree);
  tree.Write("dir/brindle-history.html/kept", "kept");
  RunResult r = RunHistory(tree.At("dir"), {"-C", "../repo"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "brindle-history: cannot write 'brindle-history.html': Is a directory\n");
  EXPECT_EQ(tree.Names("dir"), std::vector<std::string>{"brindle-history.html"});
  EXPECT_EQ(tree.Names("dir/brindle-history.html"), std::vector<std::string>{"kept"});

  if (!RunningAsRoot()) GTEST_SKIP() << "needs root to plant a link as another user";
  if (Protection("protected_symlinks") < 1) GTEST_SKIP() << "fs.protected_symlinks is 0 here";
  tree.Write("victim", "root's own file");
  tree.MakeDir("shared");
  tree.Mode("shared", 01777);
  tree.Link("shared/brindle-history.html", "../victim");
  ASSERT_EQ(::lchown(tree.At("shared/brindle-history.html").c_str(), 65534, 65534), 0);
  r = RunHistory(tree.At("shared"), {"-C", "../repo"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "brindle-history: cannot write 'brindle-history.html': the link is in a sticky "
            "directory and owned by another user\n");
  EXPECT_EQ(tree.Read("victim"), "root's own file");
  EXPECT_EQ(tree.Names("shared"), std::vector<std::string>{"brindle-history.html"});
}

// At every commit the CSV's root and top-level directories (`labels`, each
// a row's start in the report, the names unique) hold the rows of that
// commit's report.
void ExpectCsvRowsAreReports(const std::string& repo, const std::vector<std::string>& labels,
                             size_t commits) {
  const RunResult csv = RunHistory(repo, {"--csv"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  const auto rows = CsvRows(csv.out);
  ASSERT_EQ(rows.size(), commits);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.front());
    ASSERT_EQ(row.size(), 4u + labels.size() * 7);
    const RunResult report = RunHistory(repo, {"report", row.front()});
    ASSERT_EQ(report.status, 0);
    for (size_t d = 0; d < labels.size(); ++d) {
      const std::vector<std::string> series(row.begin() + 4 + 7 * d, row.begin() + 11 + 7 * d);
      std::vector<std::string> rowOf = ReportRow(report.out, labels[d]);
      // The count of members in brackets comes first.
      if (!rowOf.empty()) rowOf.erase(rowOf.begin());
      if (rowOf.empty()) rowOf.assign(7, "");
      EXPECT_EQ(series, rowOf) << labels[d];
    }
  }
}

TEST(HistoryJson, SeriesAreTheReportsRows) {
  SKIP_WITHOUT_HISTORY();
  TempTree tree;
  MakeHistory(tree);
  ExpectCsvRowsAreReports(tree.At("repo"), {":. (", ":a (", ":b (", ":cases (", ":lib ("}, 7);
}

// The same names with other kinds from commit to commit: a file that
// becomes a link with the same bytes and back, a directory that becomes a
// file and comes back as the same tree, a file that becomes a directory.
// Each tree is read against the one it replaced, so what a name held
// before must never stand for what it holds now.
TEST(HistoryJson, NamesThatChangeKind) {
  SKIP_WITHOUT_HISTORY();
  TempTree tree;
  tree.MakeDir("repo");
  SHELL(tree, tree.At("repo"), R"sh(
set -e
at() { GIT_AUTHOR_DATE="2026-12-$1T12:00:00Z" GIT_COMMITTER_DATE="2026-12-$1T12:00:00Z" git commit -qm "$2"; }
git init -q -b main
mkdir -p d/sub e
printf 'a;\n' > d/a.c; printf 'x.c' > d/l.c; printf 'x;\ny;\n' > d/x.c; printf 's;\n' > d/sub/s.c
printf 'e;\n' > e/m.c
git add -A; at 01 'files'
rm d/l.c; ln -s x.c d/l.c; rm -r d/sub; printf 'sub;\n' > d/sub
rm e/m.c; mkdir e/m.c; printf 'inner;\n' > e/m.c/i.c; printf 'e2;\n' > e/n.c
git add -A; at 02 'kinds change'
rm d/l.c; printf 'x.c' > d/l.c; rm d/sub; mkdir d/sub; printf 's;\n' > d/sub/s.c
rm -r e/m.c; printf 'e;\n' > e/m.c
git add -A; at 03 'and back'
printf 'b;\n' > d/b.c; git add -A; at 04 'one more'
)sh");
  ExpectCsvRowsAreReports(tree.At("repo"), {":. (", ":d (", ":e ("}, 4);
}

TEST(HistoryJson, Ranges) {
  SKIP_WITHOUT_HISTORY();
  TempTree tree;
  MakeHistory(tree);
  const std::vector<std::string> all = {kFirst,  kSecond, kMainGrows, kRename,
                                        kXGrows, kMerge,  kLibGoes};
  const std::vector<std::string> mainOnly = {kMainGrows, kXGrows, kMerge, kLibGoes};
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> commits;
  } cases[] = {
      {{}, all},
      {{"--first-parent"}, {kFirst, kSecond, kMainGrows, kXGrows, kMerge, kLibGoes}},
      {{"side..main"}, mainOnly},
      {{"^side", "main"}, mainOnly},
      {{"main", "^side"}, mainOnly},
      {{"side...main"}, mainOnly},
      {{"main~2..side"}, {kRename}},
      {{"side"}, {kFirst, kSecond, kRename}},
      {{"--first-parent", "main~1..main"}, {kLibGoes}},
      // As in git, what a ^ or the left of .. excludes stays out.
      {{"side..main", "side"}, mainOnly},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back("--csv");
    SCOPED_TRACE(args.front());
    const RunResult r = RunHistory(tree.At("repo"), args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(CsvCommits(r.out), c.commits);
  }
  // Along first parents the merge still names both of its parents.
  const RunResult r = RunHistory(tree.At("repo"), {"--first-parent", "--json"});
  EXPECT_NE(r.out.find(std::string("{\"id\":\"") + kMerge + "\",\"parents\":[\"" + kXGrows +
                       "\",\"" + kRename + "\"]"),
            std::string::npos)
      << r.out;
}

// Trouble: one line, exit status 2, nothing on standard output, no page.
TEST(HistoryJson, Trouble) {
  SKIP_WITHOUT_HISTORY();
  TempTree tree;
  MakeHistory(tree);
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"main..main"}, "the range holds no commits"},
      {{"^main"}, "the range holds no commits"},
      {{"nope..main"}, "unknown revision 'nope'"},
      {{"main..\x1b[2J"}, "unknown revision '\\x1B[2J'"},
      {{"main:cases"}, "the revision 'main:cases' is a tree, not a commit"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const RunResult r = RunHistory(tree.At("repo"), c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "brindle-history: " + c.message + "\n");
    EXPECT_EQ(tree.Read("repo/brindle-history.html"), "<none>");
  }
}

// A commit the walk cannot read, far into the walk: the trees of the
// commits found before it are being read by then, and stop. One line,
// nothing written, whether the trees are read beside the walk or after it.
TEST(HistoryJson, CommitMissingMidWalk) {
  SKIP_WITHOUT_HISTORY();
  TempTree tree;
  tree.MakeDir("repo");
  SHELL(tree, tree.At("repo"), R"sh(
set -e
git init -q -b main
mkdir -p a/b
for i in $(seq 1 40); do
  printf 'int v%s;\n' "$i" > "a/b/f$i.c"; printf 'int w%s;\n' "$i" > "a/g$i.c"
  git add -A; git commit -qm "commit $i"
done
id=$(git rev-parse HEAD~30)
rm ".git/objects/$(echo "$id" | cut -c1-2)/$(echo "$id" | cut -c3-)"
echo "$id" > ../missing
)sh");
  std::string id = tree.Read("missing");
  id.pop_back();
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--json"}, std::vector<std::string>{"--json", "-j", "1"},
        std::vector<std::string>{}}) {
    SCOPED_TRACE(args.size());
    const RunResult r = RunHistory(tree.At("repo"), args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "brindle-history: cannot walk the history: object not found - no match for id (" +
                  id + ")\n");
    EXPECT_EQ(tree.Read("repo/brindle-history.html"), "<none>");
  }
}

// Links found again in every commit: a link to a file that goes and comes
// back, a chain of links, one through a link to a directory to a file no
// pattern takes (counted all the same, as the checkout's link is), and one
// out of the tree, never followed.
TEST(HistoryJson, LinksFollowTheirTargets) {
  SKIP_WITHOUT_HISTORY();
  TempTree tree;
  tree.Write("secret.c", "int secret;\n");
  tree.MakeDir("repo");
  SHELL(tree, tree.At("repo"), R"sh(
set -e
git init -q -b main
mkdir -p src/lib
printf 'a;\n' > src/a.c
ln -s src/a.c inside.c
ln -s inside.c chain.c
ln -s src dirlink
ln -s dirlink/lib/b.txt via.cpp
ln -s ../secret.c outside.c
git add -A && git commit -qm 'links to a.c; via.cpp dangles'
printf 'b;\nb;\n' > src/lib/b.txt && git add -A && git commit -qm 'b.txt: via.cpp leads to it'
git rm -q src/a.c && git commit -qm 'a.c goes: inside.c and chain.c dangle'
printf 'a;\na;\na;\n' > src/a.c && git add -A && git commit -qm 'a.c again'
)sh");
  const RunResult r = RunHistory(tree.At("repo"), {"--json"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  const size_t at = r.out.find("\n\"tree\":");
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(
      r.out.substr(at + 1),
      R"json("tree":{"name":".","path":".","kind":"directory","runs":{"from":[0,1,2,3],"total_lines":[3,5,2,11],"code_lines":[3,5,2,11],"comment_lines":[0,0,0,0],"blank_lines":[0,0,0,0],"terminators":[3,5,2,11],"total_chars":[6,10,4,22],"code_chars":[3,5,2,11]})json"
      R"json(,"children":[{"name":"chain","path":"./chain","kind":"module","runs":{"from":[0,2,3],"total_lines":[1,null,3],"code_lines":[1,null,3],"comment_lines":[0,null,0],"blank_lines":[0,null,0],"terminators":[1,null,3],"total_chars":[2,null,6],"code_chars":[1,null,3]}})json"
      R"json(,{"name":"inside","path":"./inside","kind":"module","runs":{"from":[0,2,3],"total_lines":[1,null,3],"code_lines":[1,null,3],"comment_lines":[0,null,0],"blank_lines":[0,null,0],"terminators":[1,null,3],"total_chars":[2,null,6],"code_chars":[1,null,3]}})json"
      R"json(,{"name":"via","path":"./via","kind":"module","runs":{"from":[0,1],"total_lines":[null,2],"code_lines":[null,2],"comment_lines":[null,0],"blank_lines":[null,0],"terminators":[null,2],"total_chars":[null,4],"code_chars":[null,2]}})json"
      R"json(,{"name":"src","path":"./src","kind":"directory","runs":{"from":[0,2,3],"total_lines":[1,null,3],"code_lines":[1,null,3],"comment_lines":[0,null,0],"blank_lines":[0,null,0],"terminators":[1,null,3],"total_chars":[2,null,6],"code_chars":[1,null,3]})json"
      R"json(,"children":[{"name":"a","path":"./src/a","kind":"module","runs":{"from":[0,2,3],"total_lines":[1,null,3],"code_lines":[1,null,3],"comment_lines":[0,null,0],"blank_lines":[0,null,0],"terminators":[1,null,3],"total_chars":[2,null,6],"code_chars":[1,null,3]}}]}]}})json"
      "\n");
}

// A blob the repository lacks (a partial clone): the first commit that
// holds it and its path name it; --skip-missing counts the rest and marks
// every commit that holds it.
TEST(HistoryJson, MissingObject) {
  SKIP_WITHOUT_HISTORY();
  TempTree tree;
  MakeHistory(tree);
  const std::string blob = "0fc9fe4e9921666c8e6b24f74dd268b3c1528d1a";  // lib/util.h
  SHELL(tree, tree.At("repo"), "rm .git/objects/0f/c9fe4e9921666c8e6b24f74dd268b3c1528d1a");
  RunResult r = RunHistory(tree.At("repo"), {});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(tree.Read("repo/brindle-history.html"), "<none>");
  EXPECT_EQ(r.err, "brindle-history: object " + blob + " is missing ('lib/util.h' of commit " +
                       kSecond + "); --skip-missing counts the rest\n");
  r = RunHistory(tree.At("repo"), {"--skip-missing", "--csv", "main~1"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  const std::string header = r.out.substr(0, r.out.find("\r\n") + 2);
  EXPECT_EQ(
      r.out.substr(header.size()),
      std::string(kFirst) +
          ",2026-12-01T12:00:00Z,first,0,8,6,1,1,6,23,13,1,1,0,0,1,2,1,1,1,0,0,1,2,1,3,2,0,1,"
          "2,4,2,2,1,1,0,1,6,1\r\n" +
          kSecond +
          ",2026-12-02T12:00:00Z,\"util.h, and a <b>dir</b> with a dot\",1,8,6,1,1,6,23,13,1,"
          "1,0,0,1,2,1,1,1,0,0,1,2,1,3,2,0,1,2,4,2,2,1,1,0,1,6,1\r\n" +
          kMainGrows +
          ",2026-12-03T12:00:00Z,main grows,1,9,7,1,1,7,31,20,1,1,0,0,1,2,1,1,1,0,0,1,2,1,3,2,"
          "0,1,2,4,2,2,1,1,0,1,6,1\r\n" +
          kRename +
          ",2026-12-04T12:00:00Z,rename util.c to tools.c,1,8,6,1,1,6,23,13,1,1,0,0,1,2,1,1,1,"
          "0,0,1,2,1,3,2,0,1,2,4,2,2,1,1,0,1,6,1\r\n" +
          kXGrows +
          ",2026-12-05T12:00:00Z,b/x.c grows: a/alias.c follows,1,11,9,1,1,9,35,22,2,2,0,0,2,"
          "4,2,2,2,0,0,2,4,2,3,2,0,1,2,4,2,2,1,1,0,1,6,1\r\n" +
          kMerge +
          ",2026-12-06T12:00:00Z,merge side,1,11,9,1,1,9,35,22,2,2,0,0,2,4,2,2,2,0,0,2,4,2,3,"
          "2,0,1,2,4,2,2,1,1,0,1,6,1\r\n");
  r = RunHistory(tree.At("repo"), {"--skip-missing", "--json", "main~2"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find(std::string("\"subject\":\"main grows\",\"missing\":[\"lib/util.h\"]}")),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\"subject\":\"first\"}"), std::string::npos);
}

// A tree the repository lacks: its directory is absent from every commit
// that holds it, and each is marked.
TEST(HistoryJson, MissingTree) {
  SKIP_WITHOUT_HISTORY();
  TempTree tree;
  MakeHistory(tree);
  const std::string cases = "db727c2c357335d5c26bdce6c914409893e4faff";  // cases/, never changed
  SHELL(tree, tree.At("repo"), "rm .git/objects/db/727c2c357335d5c26bdce6c914409893e4faff");
  RunResult r = RunHistory(tree.At("repo"), {});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(tree.Read("repo/brindle-history.html"), "<none>");
  EXPECT_EQ(r.err, "brindle-history: object " + cases + " is missing ('cases' of commit " + kFirst +
                       "); --skip-missing counts the rest\n");
  r = RunHistory(tree.At("repo"), {"--skip-missing", "--csv", "main~4"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "commit,committer_time,subject,missing,. total_lines,. code_lines,. comment_lines,. "
            "blank_lines,. terminators,. total_chars,. code_chars,./a total_lines,./a "
            "code_lines,./a comment_lines,./a blank_lines,./a terminators,./a total_chars,./a "
            "code_chars,./b total_lines,./b code_lines,./b comment_lines,./b blank_lines,./b "
            "terminators,./b total_chars,./b code_chars,./lib total_lines,./lib code_lines,./lib "
            "comment_lines,./lib blank_lines,./lib terminators,./lib total_chars,./lib "
            "code_chars\r\n" +
                std::string(kFirst) +
                ",2026-12-01T12:00:00Z,first,1,5,4,1,0,4,19,11,1,1,0,0,1,2,1,1,1,0,0,1,2,1,2,1,1,0,"
                "1,6,1\r\n" +
                kSecond +
                ",2026-12-02T12:00:00Z,\"util.h, and a <b>dir</b> with a dot\",1,6,5,1,0,5,21,12,1,"
                "1,0,0,1,2,1,1,1,0,0,1,2,1,3,2,1,0,2,8,2\r\n");
}

// Directories a thousand and a half deep, on a chain of commits: nothing in
// the walk, the roll-up or the writers recurses by depth. git fast-import
// makes the path, longer than a file system takes at once.
TEST(HistoryJson, DeepChain) {
  SKIP_WITHOUT_HISTORY();
  TempTree tree;
  std::string path = "d";
  for (int i = 1; i < 1500; ++i) path += "/d";
  std::string stream = "blob\nmark :1\ndata 3\nx;\n";
  for (int i = 0; i <= 60; ++i) {
    std::string top;
    for (int j = 1; j <= i; ++j) top += "y;\n";
    stream += "commit refs/heads/main\ncommitter A <a@example.org> " + std::to_string(1000 + i) +
              " +0000\ndata 1\nc\n";
    if (i == 0) {
      stream += "M 100644 :1 " + path + "/x.c\n";
    } else {
      stream += "M 100644 inline top.c\ndata " + std::to_string(top.size()) + "\n" + top + "\n";
    }
  }
  tree.Write("stream", stream);
  tree.MakeDir("repo");
  SHELL(tree, tree.At("repo"), "git init -q && git fast-import --quiet < ../stream");
  const RunResult r = RunHistory(tree.At("repo"), {"--csv", "main"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  const auto rows = CsvRows(r.out);
  ASSERT_EQ(rows.size(), 61u);
  // The last commit: top.c's 60 lines and x.c's one; d holds x alone.
  EXPECT_EQ(std::vector<std::string>(rows.back().begin() + 4, rows.back().end()),
            (std::vector<std::string>{"61", "61", "0", "0", "61", "122", "61", "1", "1", "0", "0",
                                      "1", "2", "1"}));
  const RunResult json = RunHistory(tree.At("repo"), {"--json", "main"});
  EXPECT_EQ(json.status, 0);
  EXPECT_NE(json.out.find("\"path\":\"./" + path + "/x\",\"kind\":\"module\""), std::string::npos);
}

}  // namespace
}  // namespace brindle::e2e
