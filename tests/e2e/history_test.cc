// brindle-history on repositories made here with git: its report of a
// revision against brindle's own, run in a checkout of the same revision
// (`git archive REV | tar -x`), whole console output and whole log.
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "e2e/harness.h"
#include "e2e/history_harness.h"

namespace brindle::e2e {
namespace {

std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// A 256-byte name: git keeps it, no file system of the checkout takes it.
const std::string kLongName = std::string(254, 'n') + ".c";

// The repository `repo` of `tree`, one commit holding an entry of every
// kind: files with CR LF, NUL bytes, empty and large; names in upper case,
// interleaving by case, non-ASCII and not UTF-8; an executable file; a
// directory with a dot and a hidden one; submodules; links to a file, along
// a chain, through a link to a directory, upwards, to a directory, out of
// the tree, absolute, dangling, in a loop, with a trailing slash, and one
// name too long for a file system.
void MakeFixture(const TempTree& tree) {
  tree.Write("repo/foo.c", "int a;\r\n// one\r\n\r\n");
  tree.Write("repo/Foo.cpp", "/* block\r\n still */ x;\r\n");
  tree.Write("repo/foo.h", std::string("a;\0b;\n\0\n", 9));
  tree.Write("repo/UPPER.C", "X;\n");
  tree.Write("repo/MIXED.Hpp", "y;\r");
  tree.Write("repo/empty.c", "");
  tree.Write("repo/h\xc3\xa9llo.c", "// caf\xc3\xa9\n");
  tree.Write("repo/\xff\xfe.h", "z;\n");
  tree.Write("repo/.cpp", "q;\n");
  tree.Write("repo/tool.c", "int main() { return 0; }\n");
  tree.Write("repo/large.cc", Repeat("int large; /* comment */ // more\n", 100000));
  tree.Write("repo/readme.txt", "not source\n");
  tree.Write("repo/src/a.c", "a;\n");
  tree.Write("repo/src/lib/b.hh", "b;\n");
  tree.Write("repo/src/lib/deep/c.hxx", "c;\n");
  tree.Write("repo/old.src/skipped.c", "x;\n");
  tree.Write("repo/.hidden/seen.c", "x;\n");
  tree.Write("repo/docs/notes.txt", "none\n");
  tree.Link("repo/inside.c", "src/a.c");
  tree.Link("repo/chain.c", "inside.c");
  tree.Link("repo/dirlink", "src");
  tree.Link("repo/via.cpp", "dirlink/lib/./b.hh");
  tree.Link("repo/src/lib/up.h", "../../foo.h");
  tree.Link("repo/todir.c", "src");
  tree.Link("repo/outside.c", "../secret.c");
  tree.Link("repo/absolute.c", tree.At("absent/x.c"));
  tree.Link("repo/dangling.c", "nowhere.c");
  tree.Link("repo/loop.c", "loop.c");
  tree.Link("repo/ping.c", "pong.c");
  tree.Link("repo/pong.c", "ping.c");
  tree.Link("repo/slash.c", "foo.c/");
  SHELL(tree, tree.At("repo"),
        "git init -q && chmod +x tool.c && git add -A && "
        "id=$(git hash-object -w foo.c) && "
        "git update-index --add --cacheinfo 160000,$id,module "
        "--cacheinfo 160000,$id,mod.d --cacheinfo 100644,$id,\"$1\" && "
        "git commit -qm fixture",
        {kLongName});
}

// brindle /S in a checkout of `revision` of the repository `repo`, made in
// `dir` by git archive and tar, as a user would make one: tar cannot create
// the entry with the long name and says so, and the rest is there.
RunResult CountCheckout(const TempTree& tree, const std::string& revision, const std::string& dir) {
  tree.MakeDir(dir);
  RunResult made = Shell(tree, tree.At("repo"), "git archive \"$1\" | tar -x -C \"$2\"",
                         {revision, tree.At(dir)});
  EXPECT_TRUE(made.status == 0 || made.err.find("File name too long") != std::string::npos)
      << made.err;
  return RunBrindle(tree.At(dir), {"/S"});
}

void ExpectSameReport(const RunResult& history, const RunResult& historyLog,
                      const RunResult& brindle, const std::string& log) {
  EXPECT_EQ(history.status, brindle.status) << history.err;
  EXPECT_EQ(history.err, "");
  EXPECT_EQ(history.out, brindle.out);
  EXPECT_EQ(historyLog.status, brindle.status) << historyLog.err;
  EXPECT_EQ(historyLog.out, "");
  EXPECT_EQ(log, brindle.log);
}

// The two walks of one tree, from its objects and from its checkout, give
// the same report, whichever way the repository and the revision are
// reached: its work tree, -C from elsewhere, a directory below, a bare
// clone, a linked worktree at the older commit.
TEST(History, ReportIsBrindlesInACheckout) {
  SKIP_WITHOUT_HISTORY();
  TempTree tree;
  MakeFixture(tree);
  SHELL(tree, tree.At("repo"),
        "git worktree add -q --no-checkout ../linked HEAD && git rm -q large.cc && "
        "echo 'x;' > src/new.c && git add src/new.c && git commit -qm second && "
        "git clone -q --bare . ../bare.git");
  const RunResult older = CountCheckout(tree, "HEAD~1", "older");
  const RunResult newer = CountCheckout(tree, "HEAD", "newer");
  ASSERT_EQ(older.status, 0) << older.out;
  ASSERT_EQ(newer.status, 0) << newer.out;
  // The fixture is what it says: every kind of entry reached the report.
  for (const char* row :
       {"\r\n: (1) ", "\r\nfoo    ", "\r\nFoo    ", "\r\nUPPER  ", "\r\nMIXED  ",
        "\r\nh\xc3\xa9llo ", "\r\n\xff\xfe    ", "\r\ninside ", "\r\nchain  ", "\r\nvia    ",
        "\r\nlarge  ", "\r\nup     ", "\r\n: Directory: ./src/lib/deep\r\n",
        "\r\n: Directories scanned: 6\r\n"}) {
    EXPECT_NE(older.out.find(row), std::string::npos) << row;
  }
  for (const char* absent : {"outside", "absolute", "dangling", "loop", "ping", "slash", "todir",
                             "skipped", "seen", "nnnn"}) {
    EXPECT_EQ(older.out.find(absent), std::string::npos) << absent;
  }
  ASSERT_NE(older.out, newer.out);

  const struct {
    const char* cwd;
    std::vector<std::string> args;
    const RunResult& brindle;
  } ways[] = {
      {"repo", {"report"}, newer},
      {"", {"-C", "repo", "report", "-j", "1", "HEAD~1"}, older},
      {"", {"-C", "repo", "report", "-j", "3", "HEAD~1"}, older},
      {"repo/src/lib", {"report", "master"}, newer},
      {"bare.git", {"report"}, newer},
      {"", {"report", "-C", "linked"}, older},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(std::string(way.cwd) + " " + way.args.back());
    const std::string cwd = *way.cwd ? tree.At(way.cwd) : tree.path();
    const RunResult history = RunHistory(cwd, way.args);
    std::vector<std::string> logArgs = way.args;
    logArgs.insert(logArgs.end(), {"-o", tree.At("history.log")});
    const RunResult historyLog = RunHistory(cwd, logArgs);
    ExpectSameReport(history, historyLog, way.brindle, tree.Read("history.log"));
  }
}

// A link that leaves the tree is never followed, though the file it names
// is there: the report is that of a checkout without it.
TEST(History, LinksOutOfTheTreeReadNothing) {
  SKIP_WITHOUT_HISTORY();
  TempTree tree;
  tree.Write("secret.c", "int secret;\n");
  tree.Write("repo/a.c", "a;\n");
  tree.Link("repo/up.c", "../secret.c");
  tree.Link("repo/abs.c", tree.At("secret.c"));
  SHELL(tree, tree.At("repo"), "git init -q && git add -A && git commit -qm links");
  const RunResult history = RunHistory(tree.At("repo"), {"report"});
  EXPECT_EQ(history.status, 0) << history.err;
  EXPECT_EQ(history.out.find("secret"), std::string::npos);
  EXPECT_NE(history.out.find("\r\n:. (1)                        1      1"), std::string::npos)
      << history.out;
}

// Where brindle in the checkout cannot create its log (the name is a
// directory there, or a link that leads nowhere a file can be made), it
// ends with its failure report, and so does the report.
TEST(History, ReportEndsAsBrindleWhereItsLogCannotBeMade) {
  SKIP_WITHOUT_HISTORY();
  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;
    std::string file;
    const char* error;  // the failure report's text, or none
  } cases[] = {
      {"a directory", {}, "brindle.log/x.txt", "File access denied"},
      {"a link to a directory", {{"brindle.log", "sub"}}, "sub/x.txt", "File access denied"},
      {"a link in a loop", {{"brindle.log", "brindle.log"}}, "x.txt", "Invalid filename"},
      {"a link through a missing directory",
       {{"brindle.log", "none/log"}},
       "x.txt",
       "File not found"},
      {"a link through a file", {{"brindle.log", "x.txt/log"}}, "x.txt", "Invalid filename"},
      {"a link to a file", {{"brindle.log", "x.txt"}}, "x.txt", nullptr},
      {"a dangling link", {{"brindle.log", "made.txt"}}, "x.txt", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempTree tree;
    tree.Write("repo/a.c", "a;\n");
    tree.Write("repo/" + c.file, "");
    for (const auto& [name, target] : c.links) tree.Link("repo/" + name, target);
    SHELL(tree, tree.At("repo"), "git init -q && git add -A && git commit -qm log");
    const RunResult brindle = CountCheckout(tree, "HEAD", "checkout");
    EXPECT_EQ(brindle.status, c.error ? 1 : 0);
    if (c.error) {
      EXPECT_NE(brindle.out.find(std::string("\r\n") + c.error + ".\r\n"), std::string::npos);
    }
    const RunResult history = RunHistory(tree.At("repo"), {"report"});
    const RunResult historyLog =
        RunHistory(tree.At("repo"), {"report", "-o", tree.At("history.log")});
    EXPECT_EQ(history.status, brindle.status);
    EXPECT_EQ(history.out, brindle.out);
    EXPECT_EQ(history.err, "");
    EXPECT_EQ(historyLog.out, brindle.status == 0 ? "" : brindle.out);
    EXPECT_EQ(tree.Read("history.log"), brindle.status == 0 ? brindle.log : "<none>");
  }
}

// Trouble: one line on standard error, exit status 2, and nothing written,
// neither on standard output nor in the file -o names.
TEST(History, ReportTrouble) {
  SKIP_WITHOUT_HISTORY();
  TempTree tree;
  tree.Write("repo/src/a.c", "a;\n");
  tree.Write("repo/b.c", "b;\n");
  SHELL(tree, tree.At("repo"), "git init -q && git add -A && git commit -qm one");
  SHELL(tree, tree.path(),
        "cp -R repo missing && rm \"missing/.git/objects/$(git -C missing rev-parse HEAD:src/a.c "
        "| sed 's|^..|&/|')\" && cp -R repo nocommit && rm \"nocommit/.git/objects/$(git -C "
        "nocommit rev-parse HEAD | sed 's|^..|&/|')\" && cp -R repo future && "
        "git -C future config core.repositoryformatversion 99");
  tree.MakeDir("plain");
  const RunResult ids = Shell(tree, tree.At("repo"), "git rev-parse HEAD HEAD:src/a.c HEAD:b.c");
  ASSERT_EQ(ids.status, 0);
  const std::string commit = ids.out.substr(0, 40);
  const std::string blob = ids.out.substr(41, 40);
  const std::string bBlob = ids.out.substr(82, 40);
  const struct {
    const char* cwd;
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {"plain", {"report"}, "not a git repository: '.'"},
      {"", {"-C", "no\nwhere", "report"}, "not a git repository: 'no\\x0Awhere'"},
      {"repo", {"report", "v9\x1b[1m"}, "unknown revision 'v9\\x1B[1m'"},
      {"repo", {"report", "HEAD:b.c"}, "the revision 'HEAD:b.c' is a blob, not a commit or tree"},
      {"repo", {"report", bBlob}, "the revision '" + bBlob + "' is a blob, not a commit or tree"},
      {"missing",
       {"report"},
       "object " + blob + " is missing ('src/a.c' of commit " + commit + ")"},
      {"nocommit",
       {"report"},
       "cannot read object " + commit +
           ", which 'HEAD' names: object not found - no match for id (" + commit + ")"},
      {"nocommit",
       {"--json"},
       "cannot read object " + commit +
           ", which 'HEAD' names: object not found - no match for id (" + commit + ")"},
      {"future",
       {"report"},
       "cannot read the repository '.': unsupported repository version 99; only versions up to 1 "
       "are supported"},
      {"repo",
       {"report", "-o", tree.At("no/such/dir/x.log")},
       "cannot write '" + tree.At("no/such/dir/x.log") + "': No such file or directory"},
      {"repo",
       {"report", "one", "two"},
       "report takes one revision, not 2 (brindle-history --help tells more)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const std::string cwd = *c.cwd ? tree.At(c.cwd) : tree.path();
    std::vector<std::string> args = c.args;
    RunResult r = RunHistory(cwd, args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "brindle-history: " + c.message + "\n");
    // With -o, the file is never made: nothing half written.
    if (args.size() < 3 || args[1] != "-o") {
      args.insert(args.end(), {"-o", tree.At("out.log")});
      r = RunHistory(cwd, args);
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(tree.Read("out.log"), "<none>");
    }
  }
}

// Standard output that takes nothing (a full device, made here as the
// system's is) is trouble too, for the report and the history alike, and
// for the line that says the page was written.
TEST(History, ReportToAStandardOutputThatFails) {
  SKIP_WITHOUT_HISTORY();
  TempTree tree;
  tree.Write("repo/a.c", "a;\n");
  SHELL(tree, tree.At("repo"), "git init -q && git add -A && git commit -qm one");
  if (!tree.Device("full", 1, 7)) GTEST_SKIP() << "making device nodes needs root";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"report"}, {"--json"}, {"--csv"}, {"-o", "-"}, {}}) {
    SCOPED_TRACE(args.empty() ? "the page" : args.front());
    RunOptions options;
    options.program = HistoryProgram();
    options.args = args;
    options.stdoutPath = tree.At("full");
    const RunResult r = RunBrindle(tree.At("repo"), options);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "brindle-history: cannot write standard output: No space left on device\n");
  }
}

// brindle-history under a limit on its memory (`ulimit -v`, KiB) through the
// shell.
RunResult RunHistoryLimited(const std::string& cwd, int kib, const std::vector<std::string>& args) {
  RunOptions options;
  options.program = "/bin/sh";
  options.native = true;
  options.args = {"-c", "ulimit -v " + std::to_string(kib) + " && exec \"$0\" \"$@\"",
                  HistoryProgram()};
  options.args.insert(options.args.end(), args.begin(), args.end());
  return RunBrindle(cwd, options);
}

// A bare repository `r.git` whose commit holds a file in a tree of `levels`
// levels, each of two directories that are one tree: 2^levels modules from
// `levels` + 1 small trees.
void MakeDoublingRepository(const TempTree& tree, int levels) {
  SHELL(tree, tree.path(),
        "git init -q --bare r.git && export GIT_DIR=r.git && "
        "t=$(printf '100644 blob %s\\tx.c\\n' \"$(echo 'int x;' | git hash-object -w --stdin)\" "
        "| git mktree) && i=0 && while [ $i -lt \"$1\" ]; do "
        "t=$(printf '040000 tree %s\\ta\\n040000 tree %s\\tb\\n' $t $t | git mktree) && "
        "i=$((i + 1)); done && git update-ref HEAD \"$(git commit-tree -m doubling $t)\"",
        {std::to_string(levels)});
}

// A report larger than the memory the program may take: one line and the
// status of trouble, no abort and core dump, and -o's file left as it was.
TEST(History, ReportOutOfMemory) {
  SKIP_WITHOUT_HISTORY();
#ifdef BRINDLE_SANITIZED
  GTEST_SKIP() << "the sanitizers reserve more address space than the limit leaves";
#endif
  TempTree tree;
  MakeDoublingRepository(tree, 16);
  tree.Write("out.log", "the old log\n");
  for (const std::vector<std::string>& output : {std::vector<std::string>{}, {"-o", "out.log"}}) {
    std::vector<std::string> args = {"-C", "r.git", "report", "-j", "1"};
    args.insert(args.end(), output.begin(), output.end());
    const RunResult r = RunHistoryLimited(tree.path(), 60000, args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "brindle-history: out of memory reading 'HEAD'\n");
  }
  EXPECT_EQ(tree.Read("out.log"), "the old log\n");
}

// Threads that cannot be started (here for want of address space for their
// stacks) leave the counting to those that can: the same output, not an abort.
TEST(History, ThreadsThatCannotStart) {
  SKIP_WITHOUT_HISTORY();
#ifdef BRINDLE_SANITIZED
  GTEST_SKIP() << "the sanitizers reserve more address space than the limit leaves";
#endif
  TempTree tree;
  MakeDoublingRepository(tree, 3);
  // The report, and the history, which reads its trees and blobs on threads.
  for (const std::vector<std::string>& mode :
       {std::vector<std::string>{"report"}, std::vector<std::string>{"--json"}}) {
    std::vector<std::string> args = {"-C", "r.git"};
    args.insert(args.end(), mode.begin(), mode.end());
    std::vector<std::string> one = args;
    one.insert(one.end(), {"-j", "1"});
    std::vector<std::string> many = args;
    many.insert(many.end(), {"-j", "64"});
    const RunResult plain = RunHistory(tree.path(), one);
    ASSERT_EQ(plain.status, 0) << plain.err;
    const RunResult r = RunHistoryLimited(tree.path(), 60000, many);
    EXPECT_EQ(r.err, "") << mode.front();
    EXPECT_EQ(r.status, 0) << mode.front();
    EXPECT_EQ(r.out, plain.out) << mode.front();
  }
}

}  // namespace
}  // namespace brindle::e2e
