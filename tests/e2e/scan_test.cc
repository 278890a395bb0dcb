// BRINDLE_SCAN, the switch that forces one line scan: a name the program does
// not have stops it before it writes anything, so a test that asked for a
// scan never passes on another one.
#include <gtest/gtest.h>

#include "e2e/harness.h"

namespace brindle::e2e {
namespace {

TEST(ScanSwitch, NameOfNoScanStopsTheRunBeforeItWrites) {
  TempTree tree;
  tree.Write("a.c", "x;\n");
  for (const char* name : {"bogus", "AVX2", "scalar "}) {
    RunOptions options;
    options.environment = {{"BRINDLE_SCAN", name}};
    RunResult result = RunBrindle(tree.path(), options);
    EXPECT_EQ(result.status, 2) << name;
    EXPECT_EQ(result.out, "") << name;
    EXPECT_EQ(result.log, "<none>") << name;
    EXPECT_EQ(result.err.rfind(std::string("BRINDLE_SCAN=") + name +
                                   " is not a line scan of this build and processor: scalar",
                               0),
              0u)
        << result.err;
  }
}

TEST(ScanSwitch, EmptyNameKeepsTheFastestScan) {
  TempTree tree;
  tree.Write("a.c", "x;\n");
  RunOptions options;
  options.environment = {{"BRINDLE_SCAN", ""}};
  RunResult forced = RunBrindle(tree.path(), options);
  RunResult plain = RunBrindle(tree.path());
  EXPECT_EQ(forced.status, 0);
  EXPECT_EQ(forced.out, plain.out);
  EXPECT_EQ(forced.log, plain.log);
}

}  // namespace
}  // namespace brindle::e2e
