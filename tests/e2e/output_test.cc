// What the programs write their output to: a standard output that a caller
// made non-blocking, and the files -o names, which are replaced only where
// `>` could write them and never when they are the report being read.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "e2e/harness.h"
#include "e2e/history_harness.h"

namespace brindle::e2e {
namespace {

std::string Message(const std::string& text) {
  return text + (CurrentTarget().windows ? "\r\n" : "\n");
}

// One small tree, counted with /S; its log is the report.
void CountTree(const TempTree& tree) {
  tree.Write("foo.c", "int a;\n// one\n");
  tree.Write("lib/a.c", "/* x */\nx; y;\n");
  RunOptions options;
  options.args = {"/S"};
  ASSERT_EQ(RunBrindle(tree.path(), options).status, 0);
}

RunResult RunProgram(const TempTree& tree, const std::string& program,
                     std::vector<std::string> args, const std::string& stdinPath = "") {
  RunOptions options;
  if (!program.empty()) options.program = CompanionProgram(program);
  options.args = std::move(args);
  options.stdinPath = stdinPath;
  return RunBrindle(tree.path(), options);
}

// Runs the program with its standard output (`channel` 1) or standard error
// (2) on a pipe that the caller set O_NONBLOCK on and filled before the
// start, then drains slowly: every write the program makes there first finds
// the pipe full. Gives the run with what came through after the filling as
// that channel's text.
RunResult ThroughAFullNonBlockingPipe(const TempTree& tree, RunOptions options, int channel) {
  RunResult lost;
  lost.status = -1;
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return lost;
  ::fcntl(ends[1], F_SETFL, ::fcntl(ends[1], F_GETFL) | O_NONBLOCK);
  const std::string block(4096, '#');
  size_t filled = 0;
  for (;;) {
    const ssize_t n = ::write(ends[1], block.data(), block.size());
    if (n <= 0) break;
    filled += static_cast<size_t>(n);
  }
  std::string got;
  std::thread reader([&] {
    // Long enough for the program to meet the full pipe.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(ends[0], buffer, sizeof buffer);
      if (n > 0) {
        got.append(buffer, static_cast<size_t>(n));
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      } else if (n == 0 || errno != EINTR) {
        break;
      }
    }
  });
  (channel == 1 ? options.stdoutFd : options.stderrFd) = ends[1];
  RunResult r = RunBrindle(tree.path(), options);
  ::close(ends[1]);
  reader.join();
  ::close(ends[0]);
  if (got.size() < filled || got.find_first_not_of('#') != filled) return lost;
  (channel == 1 ? r.out : r.err) = got.substr(filled);
  return r;
}

// A caller's non-blocking standard output or standard error that fills is
// waited out by every program: the text arrives whole, as it does through a
// file.
TEST(Output, NonBlockingOutputThatFills) {
  if (CurrentTarget().windows) GTEST_SKIP() << "O_NONBLOCK pipes of POSIX";
  TempTree tree;
  CountTree(tree);
  // The tree as a commit too, for brindle-history where it is built.
  const bool history = ::access(HistoryProgram().c_str(), X_OK) == 0;
  if (history) SHELL(tree, tree.path(), "git init -q && git add -A && git commit -qm tree");
  const struct {
    const char* program;  // "" for brindle itself
    std::vector<std::string> args;
    int status;
    int channel;  // the one the pipe is on: 1 standard output, 2 standard error
  } cases[] = {
      {"", {"/S"}, 0, 1},
      {"brindle-map", {"-o", "-"}, 0, 1},
      {"brindle-map", {"--json"}, 0, 1},
      {"brindle-map", {"-o", "page.html"}, 0, 1},
      {"brindle-map", {"--help"}, 0, 1},
      {"brindle-diff", {"brindle.log", "brindle.log"}, 0, 1},
      {"brindle-diff", {"--json", "brindle.log", "brindle.log"}, 0, 1},
      {"brindle-map", {"none.log"}, 1, 2},
      {"brindle-map", {"--nonsense"}, 2, 2},
      {"brindle-diff", {"brindle.log"}, 2, 2},
      {"brindle-diff", {"brindle.log", "none.log"}, 2, 2},
      {"brindle-history", {"report"}, 0, 1},
      {"brindle-history", {"--json"}, 0, 1},
      {"brindle-history", {"-o", "-"}, 0, 1},
      {"brindle-history", {"report", "nowhere"}, 2, 2},
  };
  for (const auto& c : cases) {
    if (std::string(c.program) == "brindle-history" && !history) continue;
    const std::string what = std::string(c.program) + " " + c.args.front();
    RunOptions options;
    if (*c.program) options.program = CompanionProgram(c.program);
    options.args = c.args;
    const RunResult reference = RunBrindle(tree.path(), options);
    ASSERT_EQ(reference.status, c.status) << what << reference.err;
    ASSERT_NE((c.channel == 1 ? reference.out : reference.err), "") << what;
    const RunResult got = ThroughAFullNonBlockingPipe(tree, options, c.channel);
    EXPECT_TRUE(got.out == reference.out) << what << ": " << got.out.substr(0, 80);
    EXPECT_EQ(got.err, reference.err) << what;
    EXPECT_EQ(got.status, c.status) << what;
  }
}

// An output that is one of the reports read is refused, by what file it
// is, whatever name reaches it, and the report is kept as it was.
TEST(Output, TheReportReadIsNeverTheOutput) {
  TempTree tree;
  CountTree(tree);
  tree.Write("old.log", tree.Read("brindle.log"));
  const std::string report = tree.Read("brindle.log");
  ASSERT_EQ(::link(tree.At("brindle.log").c_str(), tree.At("hard.html").c_str()), 0);
  tree.Link("soft.html", "brindle.log");
  const struct {
    std::vector<std::string> args;
    bool fromStandardInput;
    std::string message;
    bool notUnderWine;
  } cases[] = {
      {{"-o", "brindle.log"},
       false,
       "cannot write brindle.log: it is the same file as the input brindle.log",
       false},
      {{"-o", "./brindle.log", "brindle.log"},
       false,
       "cannot write ./brindle.log: it is the same file as the input brindle.log",
       false},
      {{"-o", "old.log", "--base", "old.log"},
       false,
       "cannot write old.log: it is the same file as the input old.log",
       false},
      // Wine's standard handles answer no file identity.
      {{"--json", "-o", "brindle.log", "-"},
       true,
       "cannot write brindle.log: it is the same file as standard input",
       true},
      {{"-o", "hard.html"},
       false,
       "cannot write hard.html: it is the same file as the input brindle.log",
       false},
      {{"-o", "soft.html"},
       false,
       "cannot write soft.html: it is the same file as the input brindle.log",
       false},
  };
  for (const auto& c : cases) {
    if (c.notUnderWine && CurrentTarget().windows) continue;
    tree.Write("brindle.log", report);
    tree.Write("old.log", report);
    const RunResult r =
        RunProgram(tree, "brindle-map", c.args, c.fromStandardInput ? tree.At("brindle.log") : "");
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_EQ(r.out, "") << c.message;
    EXPECT_EQ(r.err, Message("brindle-map: " + c.message));
    EXPECT_EQ(tree.Read("brindle.log"), report) << c.message;
    EXPECT_EQ(tree.Read("old.log"), report) << c.message;
  }
  // Another name for a file that is not the report is written as ever.
  const RunResult r = RunProgram(tree, "brindle-map", {"-o", "page.html"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, Message("brindle-map: wrote page.html (2 modules in 2 directories)"));
}

// A file the user may not write is refused as `>` refuses it, and kept;
// one the user may write is replaced with its mode.
TEST(Output, WhatTheUserMayNotWriteIsRefused) {
  if (CurrentTarget().windows) GTEST_SKIP() << "POSIX permissions";
  if (!RunningAsRoot()) GTEST_SKIP() << "needs root to run the program as another user";
  TempTree tree;
  CountTree(tree);
  tree.Mode("", 0777);
  tree.Mode("brindle.log", 0644);
  tree.Write("root.html", "root's page");
  tree.Mode("root.html", 0644);
  RunOptions options;
  options.program = CompanionProgram("brindle-map");
  options.args = {"-o", "root.html"};
  options.asUnprivileged = true;
  RunResult r = RunBrindle(tree.path(), options);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, Message("brindle-map: cannot write root.html: Permission denied"));
  EXPECT_EQ(tree.Read("root.html"), "root's page");

  // Root may write a file of mode 444 with `>`, and so here; it stays 444.
  tree.Mode("root.html", 0444);
  r = RunProgram(tree, "brindle-map", {"-o", "root.html"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(tree.Read("root.html").substr(0, 15), "<!DOCTYPE html>");
  struct stat st {};
  ASSERT_EQ(::stat(tree.At("root.html").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
}

// A file the user may write in a directory they may not write to is
// written as `>` writes it, in place: the same file, its mode and owner
// kept, and nothing left beside it. What the directory refuses to make is
// still refused, and a failed write leaves the error, not success.
TEST(Output, WhatTheUserMayWriteInALockedDirectory) {
  if (CurrentTarget().windows) GTEST_SKIP() << "POSIX permissions";
  if (!RunningAsRoot()) GTEST_SKIP() << "needs root to run the program as another user";
  TempTree tree;
  CountTree(tree);
  tree.Mode("", 0777);
  tree.Mode("brindle.log", 0644);
  const std::string page = RunProgram(tree, "brindle-map", {"-o", "-"}).out;
  ASSERT_EQ(page.substr(0, 15), "<!DOCTYPE html>");
  tree.Write("locked/open.html", "an old page, longer than nothing at all");
  tree.Mode("locked/open.html", 0666);
  tree.Write("locked/closed.html", "root's page");
  tree.Mode("locked/closed.html", 0644);
  tree.Mode("locked", 0755);
  tree.Link("to-open.html", "locked/open.html");
  ASSERT_TRUE(tree.Device("locked/full", 1, 7));
  tree.Mode("locked/full", 0666);
  const std::vector<std::string> names = tree.Names("locked");
  const struct {
    const char* target;
    int status;
    std::string out;
    std::string err;
  } cases[] = {
      {"locked/open.html", 0, "brindle-map: wrote locked/open.html (2 modules in 2 directories)\n",
       ""},
      {"to-open.html", 0, "brindle-map: wrote to-open.html (2 modules in 2 directories)\n", ""},
      {"locked/closed.html", 1, "",
       "brindle-map: cannot write locked/closed.html: Permission denied\n"},
      {"locked/new.html", 1, "", "brindle-map: cannot write locked/new.html: Permission denied\n"},
      {"locked/full", 1, "", "brindle-map: cannot write locked/full: No space left on device\n"},
  };
  struct stat before {};
  ASSERT_EQ(::stat(tree.At("locked/open.html").c_str(), &before), 0);
  for (const auto& c : cases) {
    tree.Write("locked/open.html", "an old page, longer than nothing at all");
    RunOptions options;
    options.program = CompanionProgram("brindle-map");
    options.args = {"-o", c.target, "brindle.log"};
    options.asUnprivileged = true;
    const RunResult r = RunBrindle(tree.path(), options);
    EXPECT_EQ(r.status, c.status) << c.target;
    EXPECT_EQ(r.out, c.out) << c.target;
    EXPECT_EQ(r.err, c.err) << c.target;
    EXPECT_EQ(tree.Read("locked/open.html"),
              c.status == 0 ? page : "an old page, longer than nothing at all")
        << c.target;
    EXPECT_EQ(tree.Read("locked/closed.html"), "root's page") << c.target;
    EXPECT_EQ(tree.Names("locked"), names) << c.target;
  }
  struct stat after {};
  ASSERT_EQ(::stat(tree.At("locked/open.html").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode & 07777, 0666u);
  EXPECT_EQ(after.st_uid, 0u);
}

// What another user planted in a sticky world-writable directory (as the
// system's temporary directory is) is refused as `>` refuses it: a link is
// not followed, and a file of theirs is not opened to be written. The
// program says why, and touches neither the file a link points at nor the
// one it would make. Each case needs the kernel's protection it rests on.
TEST(Output, PlantedInAStickyDirectory) {
  if (CurrentTarget().windows) GTEST_SKIP() << "links and owners of POSIX";
  if (!RunningAsRoot()) GTEST_SKIP() << "needs root to plant files as another user";
  TempTree tree;
  CountTree(tree);
  tree.Write("victim", "root's own file");
  tree.MakeDir("shared");
  tree.Mode("shared", 01777);
  tree.Link("shared/page.html", "../victim");
  tree.Link("shared/new.html", "../made-by-the-link");
  tree.Write("shared/theirs.html", "their page");
  tree.Mode("shared/theirs.html", 0666);
  const struct {
    const char* name;
    const char* protection;
    const char* reason;
  } cases[] = {
      {"shared/page.html", "protected_symlinks",
       "the link is in a sticky directory and owned by another user"},
      {"shared/new.html", "protected_symlinks",
       "the link is in a sticky directory and owned by another user"},
      {"shared/theirs.html", "protected_regular",
       "the file is in a sticky directory and owned by another user"},
  };
  int tried = 0;
  for (const auto& c : cases) {
    ASSERT_EQ(::lchown(tree.At(c.name).c_str(), 65534, 65534), 0);
    if (Protection(c.protection) < 1) continue;
    ++tried;
    const RunResult r = RunProgram(tree, "brindle-map", {"-o", c.name});
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_EQ(r.err, Message(std::string("brindle-map: cannot write ") + c.name + ": " + c.reason));
  }
  if (tried == 0) GTEST_SKIP() << "fs.protected_symlinks and fs.protected_regular are 0 here";
  EXPECT_EQ(tree.Read("victim"), "root's own file");
  EXPECT_EQ(tree.Read("made-by-the-link"), "<none>");
  EXPECT_EQ(tree.Read("shared/theirs.html"), "their page");
  // The same link of root's own is followed.
  ASSERT_EQ(::lchown(tree.At("shared/page.html").c_str(), 0, 0), 0);
  const RunResult r = RunProgram(tree, "brindle-map", {"-o", "shared/page.html"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(tree.Read("victim").substr(0, 15), "<!DOCTYPE html>");
}

}  // namespace
}  // namespace brindle::e2e
