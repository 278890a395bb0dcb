// brindle-map on what brindle really wrote: the program under test counts a
// tree, then brindle-map of the same build reads its log or its console
// output. Under Wine that is the Windows pair, and the native brindle-map
// reads the Windows log too.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <thread>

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

// foo.c, lib/a.c and lib/net/b.c, counted with /S. Each row's seven
// counters differ from one another, so fields swapped or misnamed show.
void CountTree(const TempTree& tree, const std::string& consolePath = "") {
  tree.Write("foo.c", "int a; int b;\n\n// one\n// two\n// three\nint c; /* x */\n");
  tree.Write("lib/a.c", "/* one\n two\n three */\n\n\nx; y; z; w;\n");
  tree.Write("lib/net/b.c", "a(); b(); c(); d();\n\n\n");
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
         Node(".", ".", "directory", 3, Counters(15, 4, 7, 5, 11, 94, 45)) + ",\"children\":[" +
         Node("foo", "." + s + "foo", "module", 1, Counters(6, 2, 4, 1, 3, 47, 17)) + "}," +
         Node("lib", "." + s + "lib", "directory", 2, Counters(9, 2, 3, 4, 8, 47, 28)) +
         ",\"children\":[" +
         Node("a", "." + s + "lib" + s + "a", "module", 1, Counters(6, 1, 3, 2, 4, 28, 10)) + "}," +
         Node("net", "." + s + "lib" + s + "net", "directory", 1, Counters(3, 1, 0, 2, 4, 19, 18)) +
         ",\"children\":[" +
         Node("b", "." + s + "lib" + s + "net" + s + "b", "module", 1,
              Counters(3, 1, 0, 2, 4, 19, 18)) +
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
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, Message("brindle-map: wrote brindle.html (3 modules in 3 directories)"));
  const std::string page = tree.Read("brindle.html");
  EXPECT_EQ(page.substr(0, 15), "<!DOCTYPE html>");
  EXPECT_NE(page.find("\"nodes\":[\".\",2,3,15,4,7,5,11,94,45,"), std::string::npos);
  // Written to standard output, the page (or the JSON) is all there is.
  r = RunMap(tree, {"-o", "-"});
  EXPECT_EQ(r.out, page);
  EXPECT_EQ(r.err, "");
  r = RunMap(tree, {"--json", "-o", "tree.json"});
  EXPECT_EQ(r.out, Message("brindle-map: wrote tree.json (3 modules in 3 directories)"));
  EXPECT_EQ(tree.Read("tree.json"), ExpectedJson(CurrentTarget().separator));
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
  const std::string root = Lines(":. (3)                       15");
  const std::string sep(1, CurrentTarget().separator);
  const struct {
    const char* what;
    std::string report;
    std::string message;
  } cases[] = {
      {"a total that does not add up",
       log.substr(0, log.find(root)) + Lines(":. (3)                       16") +
           log.substr(log.find(root) + root.size()),
       "brindle-map: brindle.log:19: the summary row of . reads Total 16, but the rows below it add up to 15"},
      {"a log cut short", log.substr(0, log.find(Lines(":net (1)"))),
       "brindle-map: brindle.log:15: the report ends early, where the summary row of ." + sep +
           "lib" + sep +
           "net was expected: the run was stopped or failed, or the text was cut short"},
      {"a log cut right after a summary row", log.substr(0, log.find(Lines(":lib (2)")) - 2),
       "brindle-map: brindle.log:16: the report ends early, where the empty line after the summary "
       "row of ." +
           sep + "lib" + sep +
           "net was expected: the run was stopped or failed, or the text was cut short"},
      {"an empty file", "",
       "brindle-map: brindle.log:1: the file is empty: a report begins with the banner ': === Brindle v...'"},
      {"a binary file", std::string("\x1f\x8b\x08\0\0\0\0\0", 8),
       "brindle-map: brindle.log:1:4: this is not a report but binary data: a NUL byte (byte 4 of "
       "the file), which no report holds"},
      {"a count of 2^64",
       log.substr(0, log.find(root)) + Lines(":. (3)   18446744073709551616") +
           log.substr(log.find(root) + root.size()),
       "brindle-map: brindle.log:19:10: the number 18446744073709551616 is too large: a count holds at "
       "most 9223372036854775807"},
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

// Reads a FIFO until its writer closes it, or for at most a minute if none
// comes, so a program that never writes cannot hang the test.
std::string DrainFifo(const std::string& path) {
  std::string got;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return "<cannot open>";
  pollfd p{fd, POLLIN, 0};
  char buffer[65536];
  while (::poll(&p, 1, 60000) > 0) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      got.append(buffer, static_cast<size_t>(n));
    } else if (n == 0 || errno != EAGAIN) {
      break;
    }
  }
  ::close(fd);
  return got;
}

bool IsKind(const std::string& path, mode_t kind) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == kind;
}

// -o, and the default brindle.html, never replace what is not a file of
// their own: a FIFO or a character device is written through, a symbolic
// link is followed to the file it names, anything else is refused.
TEST(Map, OutputThatIsNotARegularFile) {
  if (CurrentTarget().windows) GTEST_SKIP() << "FIFOs, links and device nodes of POSIX";
  TempTree tree;
  CountTree(tree);
  ASSERT_EQ(RunMap(tree, {"-o", "reference.html"}).status, 0);
  const std::string page = tree.Read("reference.html");

  // A FIFO: its reader gets the page, and it stays a FIFO.
  ASSERT_EQ(::mkfifo(tree.At("fifo").c_str(), 0600), 0);
  std::string drained;
  std::thread reader([&] { drained = DrainFifo(tree.At("fifo")); });
  RunResult r = RunMap(tree, {"-o", "fifo"});
  reader.join();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(drained, page);
  EXPECT_TRUE(IsKind(tree.At("fifo"), S_IFIFO));

  // Symbolic links: the page takes the place of the file at the end of the
  // chain, beside it; the links stay. A link to nothing makes its file.
  tree.Write("pages/old.html", "the old page");
  tree.Link("link.html", "pages/old.html");
  tree.Link("brindle.html", "link.html");
  tree.Link("dangling.html", "pages/new.html");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"-o", "dangling.html"}}) {
    r = RunMap(tree, args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
  }
  EXPECT_TRUE(IsKind(tree.At("brindle.html"), S_IFLNK));
  EXPECT_TRUE(IsKind(tree.At("link.html"), S_IFLNK));
  EXPECT_TRUE(IsKind(tree.At("dangling.html"), S_IFLNK));
  EXPECT_EQ(tree.Read("pages/old.html"), page);
  EXPECT_EQ(tree.Read("pages/new.html"), page);
  size_t entries = 0;
  for (DIR* d = ::opendir(tree.At("pages").c_str()); d;) {
    if (const dirent* e = ::readdir(d)) {
      entries += e->d_name[0] != '.';
    } else {
      ::closedir(d);
      break;
    }
  }
  EXPECT_EQ(entries, 2u) << "a temporary file left beside the target";

  // What is neither is refused, and left as it is.
  ASSERT_EQ(::mknod(tree.At("socket").c_str(), S_IFSOCK | 0600, 0), 0);
  tree.MakeDir("folder");
  tree.Link("pages/to-folder", "../folder");
  tree.Link("loop", "loop");
  const struct {
    const char* name;
    const char* reason;
  } refused[] = {
      {"socket", "not a regular file, a FIFO or a character device"},
      {"folder", "Is a directory"},
      {"pages/to-folder", "Is a directory"},
      {"loop", "Too many levels of symbolic links"},
  };
  for (const auto& c : refused) {
    r = RunMap(tree, {"-o", c.name});
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_EQ(r.err, Message(std::string("brindle-map: cannot write ") + c.name + ": " + c.reason));
  }
  EXPECT_TRUE(IsKind(tree.At("socket"), S_IFSOCK));

  // Character devices, made here as the null and the full device are: the
  // page goes through them, and a full one is an error.
  if (!tree.Device("null", 1, 3) || !tree.Device("full", 1, 7)) {
    GTEST_SKIP() << "making device nodes needs root";
  }
  r = RunMap(tree, {"-o", "null"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, Message("brindle-map: wrote null (3 modules in 3 directories)"));
  r = RunMap(tree, {"-o", "full"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, Message("brindle-map: cannot write full: No space left on device"));
  EXPECT_TRUE(IsKind(tree.At("null"), S_IFCHR));
  EXPECT_TRUE(IsKind(tree.At("full"), S_IFCHR));
}

// The directories as a table: to standard output, or to a file with -o;
// paths joined by the report's separator.
TEST(Map, TextOverview) {
  TempTree tree;
  CountTree(tree);
  const std::string net = CurrentTarget().windows ? "lib\\net" : "lib/net";
  const struct {
    std::vector<std::string> args;
    std::string text;
  } cases[] = {
      {{"--text"},
       "Path         Total  Code  Commt  Blank  Termn  TotChars  CodeChar  Cmt/CL\n"
       ".               15     4      7      5     11        94        45   1.750\n"
       "  lib            9     2      3      4      8        47        28   1.500\n"
       "    " +
           net + "      3     1      0      2      4        19        18   0.000\n"},
      {{"--text", "--depth", "1", "--sort", "code_chars", "-"},
       "Path   Total  Code  Commt  Blank  Termn  TotChars  CodeChar  Cmt/CL\n"
       ".         15     4      7      5     11        94        45   1.750\n"
       "  lib      9     2      3      4      8        47        28   1.500\n"},
  };
  for (const auto& c : cases) {
    RunOptions options;
    options.program = MapProgram();
    options.args = c.args;
    if (c.args.back() == "-") options.stdinPath = tree.At("brindle.log");
    const RunResult r = RunBrindle(tree.path(), options);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, c.text);
  }
  RunResult r = RunMap(tree, {"--text", "-o", "overview.txt"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, Message("brindle-map: wrote overview.txt (3 modules in 3 directories)"));
  EXPECT_EQ(tree.Read("overview.txt"), cases[0].text);
  r = RunMap(tree, {"--depth", "1"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, Message("brindle-map: --depth and --sort go with --text") +
                       Message("Try 'brindle-map --help'."));
}

// Standard output named as a file (/dev/stdout, /dev/fd/1), here through a
// pipe: the system's link to it names no file, so the page goes through
// the pipe itself, whole, and no "wrote" line follows it there.
TEST(Map, OutputNamedAsStandardOutput) {
  if (CurrentTarget().windows) GTEST_SKIP() << "/proc/self/fd of POSIX";
  TempTree tree;
  CountTree(tree);
  ASSERT_EQ(RunMap(tree, {"-o", "reference.html"}).status, 0);
  const std::string page = tree.Read("reference.html");
  tree.Link("stdout.html", "/proc/self/fd/1");
  ASSERT_EQ(::mkfifo(tree.At("pipe").c_str(), 0600), 0);
  std::string drained;
  std::thread reader([&] { drained = DrainFifo(tree.At("pipe")); });
  RunOptions options;
  options.program = MapProgram();
  options.args = {"-o", "stdout.html"};
  options.stdoutPath = tree.At("pipe");
  const RunResult r = RunBrindle(tree.path(), options);
  reader.join();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(drained, page);
  EXPECT_TRUE(IsKind(tree.At("stdout.html"), S_IFLNK));
}

}  // namespace
}  // namespace brindle::e2e
