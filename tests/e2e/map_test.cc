// brindle-map on what brindle really wrote: the program under test counts a
// tree, then brindle-map of the same build reads its log or its console
// output. Under Wine that is the Windows pair, and the native brindle-map
// reads the Windows log too.
#include <gtest/gtest.h>

#include <string>

#include "e2e/harness.h"

namespace brindle::e2e {
namespace {

// brindle-map beside the program under test: the native one, or that of the
// build the emulator runs (Windows under Wine, aarch64 under qemu).
std::string MapProgram() {
  const Target& target = CurrentTarget();
  if (target.emulator.empty()) return BRINDLE_DEFAULT_MAP;
  return target.program.substr(0, target.program.rfind('/') + 1) +
         (target.windows ? "brindle-map.exe" : "brindle-map");
}

RunResult RunMap(const TempTree& tree, std::vector<std::string> args, bool native = false) {
  RunOptions options;
  options.program = native ? BRINDLE_DEFAULT_MAP : MapProgram();
  options.native = native;
  options.args = std::move(args);
  return RunBrindle(tree.path(), options);
}

// A message line as the program under test ends it on standard error.
std::string Message(const std::string& text) {
  return text + (CurrentTarget().windows ? "\r\n" : "\n");
}

// foo.c, lib/a.c and lib/net/b.c, counted with /S.
void CountTree(const TempTree& tree, const std::string& consolePath = "") {
  tree.Write("foo.c", "x;\nx;\n");
  tree.Write("lib/a.c", "// c\n");
  tree.Write("lib/net/b.c", "x;\n");
  RunOptions options;
  options.args = {"/S"};
  options.stdoutPath = consolePath;
  ASSERT_EQ(RunBrindle(tree.path(), options).status, 0);
}

std::string Node(const std::string& name, const std::string& path, const char* kind, int members,
                 const std::string& counters) {
  return "{\"name\":\"" + name + "\",\"path\":\"" + path + "\",\"kind\":\"" + kind +
         "\",\"members\":" + std::to_string(members) + "," + counters;
}
std::string Counters(int total, int code, int comment, int blank, int terminators, int chars,
                     int codeChars) {
  return "\"total_lines\":" + std::to_string(total) + ",\"code_lines\":" + std::to_string(code) +
         ",\"comment_lines\":" + std::to_string(comment) +
         ",\"blank_lines\":" + std::to_string(blank) +
         ",\"terminators\":" + std::to_string(terminators) +
         ",\"total_chars\":" + std::to_string(chars) +
         ",\"code_chars\":" + std::to_string(codeChars);
}

std::string ExpectedJson(char separator) {
  const std::string s = separator == '\\' ? "\\\\" : "/";
  return "{\"format\":\"brindle-map\",\"version\":1,\"separator\":\"" + s +
         "\",\"directories_scanned\":3,\"tree\":" +
         Node(".", ".", "directory", 3, Counters(4, 3, 1, 0, 3, 10, 3)) + ",\"children\":[" +
         Node("foo", "." + s + "foo", "module", 1, Counters(2, 2, 0, 0, 2, 4, 2)) + "}," +
         Node("lib", "." + s + "lib", "directory", 2, Counters(2, 1, 1, 0, 1, 6, 1)) +
         ",\"children\":[" +
         Node("a", "." + s + "lib" + s + "a", "module", 1, Counters(1, 0, 1, 0, 0, 4, 0)) + "}," +
         Node("net", "." + s + "lib" + s + "net", "directory", 1, Counters(1, 1, 0, 0, 1, 2, 1)) +
         ",\"children\":[" +
         Node("b", "." + s + "lib" + s + "net" + s + "b", "module", 1,
              Counters(1, 1, 0, 0, 1, 2, 1)) +
         "}]}]}]}}\n";
}

TEST(Map, JsonFromTheLogAndFromTheConsole) {
  TempTree tree;
  CountTree(tree, tree.At("console.txt"));
  const std::string expected = ExpectedJson(CurrentTarget().separator);
  for (const std::string report : {"", "brindle.log", "console.txt"}) {
    RunResult r = RunMap(tree, report.empty() ? std::vector<std::string>{"--json"}
                                              : std::vector<std::string>{"--json", report});
    EXPECT_EQ(r.status, 0) << report << r.err;
    EXPECT_EQ(r.err, "") << report;
    EXPECT_EQ(r.out, expected) << report;
  }
  RunOptions options;
  options.program = MapProgram();
  options.args = {"--json", "-"};
  options.stdinPath = tree.At("brindle.log");
  EXPECT_EQ(RunBrindle(tree.path(), options).out, expected);
}

TEST(Map, NativeReadsTheWindowsLog) {
  if (!CurrentTarget().windows) GTEST_SKIP() << "the program under test is the native one";
  TempTree tree;
  CountTree(tree);
  RunResult r = RunMap(tree, {"--json"}, true);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, ExpectedJson('\\'));
}

TEST(Map, Page) {
  TempTree tree;
  CountTree(tree);
  RunResult r = RunMap(tree, {});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out + r.err, "");
  const std::string page = tree.Read("brindle.html");
  EXPECT_EQ(page.substr(0, 15), "<!DOCTYPE html>");
  EXPECT_NE(page.find("\"nodes\":[\".\",2,3,4,3,1,0,3,10,3,"), std::string::npos);
  r = RunMap(tree, {"-o", "map/tree.html"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.substr(0, 37), "brindle-map: cannot write map/tree.ht");
}

// A report that is not whole is refused with its line, and no page is
// written: an old one stays as it was.
TEST(Map, RefusedReports) {
  TempTree tree;
  CountTree(tree);
  const std::string log = tree.Read("brindle.log");
  const std::string root = Lines(":. (3)                        4");
  const std::string sep(1, CurrentTarget().separator);
  const struct {
    const char* what;
    std::string report;
    std::string message;
  } cases[] = {
      {"a total that does not add up",
       log.substr(0, log.find(root)) + Lines(":. (3)                        5") +
           log.substr(log.find(root) + root.size()),
       "brindle-map: brindle.log:19: the summary row of . reads Total 5, but the rows below it add up to 4"},
      {"a log cut short", log.substr(0, log.find(Lines(":net (1)"))),
       "brindle-map: brindle.log:15: the report ends here, where the summary row of ." + sep +
           "lib" + sep +
           "net was expected: the run was stopped or failed, or the text was cut short"},
  };
  for (const auto& c : cases) {
    tree.Write("brindle.log", c.report);
    tree.Write("brindle.html", "the old page");
    RunResult r = RunMap(tree, {});
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.err, Message(c.message)) << c.what;
    EXPECT_EQ(tree.Read("brindle.html"), "the old page") << c.what;
  }
  RunResult r = RunMap(tree, {"none.log"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, Message("brindle-map: cannot read none.log: No such file or directory"));
  r = RunMap(tree, {"--bogus"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            Message("brindle-map: unknown option --bogus") + Message("Try 'brindle-map --help'."));
}

}  // namespace
}  // namespace brindle::e2e
