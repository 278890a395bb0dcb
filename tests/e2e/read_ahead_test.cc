// The files opened ahead of their turn never change a report: a file is
// counted as it is at its turn, and a run short of descriptors either gives
// the report it gives with descriptors to spare or fails with "Too many open
// files", never a shorter report.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "e2e/harness.h"

namespace brindle::e2e {
namespace {

std::string OutOfFiles(const std::string& address) {
  return Lines("Exception EInOutError in module " + CurrentTarget().programName + " at " + address +
               ".\nToo many open files.\n\n");
}

// A run is the complete one, byte for byte, or fails with "Too many open
// files" (at `address`, when given) after a part of the complete report.
// Returns whether it was complete.
bool ExpectCompleteOrOutOfFiles(const RunResult& r, const RunResult& complete,
                                const std::string& address = "") {
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.err, "");
  if (r.status == 0) {
    EXPECT_EQ(r.out, complete.out);
    EXPECT_EQ(r.log, complete.log);
    return true;
  }
  EXPECT_EQ(r.status, 1);
  const std::string tail = OutOfFiles(address.empty() ? "00000000" : address);
  const size_t cut = r.out.size() >= tail.size() ? r.out.size() - tail.size() : 0;
  if (address.empty()) {
    EXPECT_NE(r.out.find("Too many open files.\r\n\r\n", cut > 0 ? cut : 0), std::string::npos)
        << r.out;
  } else {
    EXPECT_EQ(r.out.substr(cut), tail);
  }
  const std::string before = r.out.substr(0, r.out.rfind("Exception EInOutError"));
  EXPECT_EQ(before, complete.out.substr(0, before.size()));
  EXPECT_LT(r.log.size(), complete.log.size());
  EXPECT_EQ(r.log, complete.log.substr(0, r.log.size()));
  return false;
}

// The row of module `label` in the console text.
std::string RowOf(const std::string& out, const std::string& label) {
  const size_t at = out.find("\r\n" + label + " ");
  if (at == std::string::npos) return "";
  return out.substr(at + 2, out.find("\r\n", at + 2) - at - 2);
}

// m0632.c links to the log the run is writing. Opened ahead while the log
// on disk is still short, it is counted as the log stands at its turn: the
// same row as in a run that opens every file at its turn.
TEST(ReadAhead, AFileIsCountedAsItIsAtItsTurn) {
  for (const bool hard : {false, true}) {
    SCOPED_TRACE(hard ? "hard link" : "symbolic link");
    TempTree tree;
    for (int i = 0; i < 632; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "m%04d.c", i);
      tree.Write(name, "x;\n");
    }
    tree.Write("brindle.log", "");
    if (hard) {
      ASSERT_EQ(::link(tree.At("brindle.log").c_str(), tree.At("m0632.c").c_str()), 0);
    } else {
      tree.Link("m0632.c", "brindle.log");
    }
    RunResult ahead = RunBrindle(tree.path(), RunOptions{});
    ASSERT_EQ(ahead.status, 0) << ahead.out;
    const std::string row = RowOf(ahead.out, "m0632");
    ASSERT_NE(row, "");
    // The log held the banner and rows by then, however it gathers them.
    EXPECT_EQ(row.find("m0632                        0      0"), std::string::npos) << row;
    if (CurrentTarget().windows) continue;  // nothing is opened ahead there
    // Five descriptors free: every file opened at its turn.
    RunOptions atItsTurn;
    atItsTurn.openFileLimit = 9;
    RunResult oneByOne = RunBrindle(tree.path(), atItsTurn);
    EXPECT_EQ(oneByOne.status, 0);
    EXPECT_EQ(oneByOne.out, ahead.out);
    EXPECT_EQ(oneByOne.log, ahead.log);
  }
}

// A tree of 22 files in the root and below, for the runs short of
// descriptors, counted once with descriptors to spare.
RunResult SmallTree(const TempTree& tree) {
  for (int i = 10; i < 30; ++i) tree.Write("m" + std::to_string(i) + ".c", "x;\n");
  tree.Write("sub/a.c", "x;\n");
  tree.Write("sub/deeper/b.h", "int x;\n");
  return RunBrindle(tree.path(), {"/S"});
}

// Runs short of descriptors: some passed on by whoever started the program
// under a limit of 64 (the files opened ahead make do with what is left, and
// the run is complete as long as one opened at its turn would be), and the
// limit itself set as low as a run can go (below six descriptors the root
// cannot be checked or listed, and the run says so).
TEST(ReadAhead, RunsShortOfDescriptors) {
  if (CurrentTarget().windows) GTEST_SKIP() << "POSIX descriptors; nothing is opened ahead there";
  TempTree tree;
  RunResult complete = SmallTree(tree);
  ASSERT_EQ(complete.status, 0);
  const char* const kList = "00401070";
  const char* const kRoot = "00401080";
  struct Case {
    int inherited;
    int limit;
    const char* failsAt;  // the failure's address; nullptr: complete
  } cases[] = {
      {0, 64, nullptr}, {43, 64, nullptr}, {50, 64, nullptr}, {58, 64, nullptr},
      {59, 64, kList},  {60, 64, kRoot},   {0, 4, kRoot},     {0, 5, kList},
      {0, 6, nullptr},  {0, 7, nullptr},   {0, 8, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.inherited) + " inherited, limit " + std::to_string(c.limit));
    RunOptions options;
    options.args = {"/S"};
    options.inheritedFiles = c.inherited;
    options.openFileLimit = c.limit;
    RunResult r = RunBrindle(tree.path(), options);
    EXPECT_EQ(ExpectCompleteOrOutOfFiles(r, complete, c.failsAt ? c.failsAt : ""), !c.failsAt);
    // The root check fails before any message of the command line.
    if (c.failsAt == kRoot) {
      EXPECT_EQ(r.out, ConsoleBanner() + OutOfFiles(kRoot));
      EXPECT_EQ(r.log, LogBanner());
    }
  }
}

}  // namespace
}  // namespace brindle::e2e
