// brindle-map and brindle-diff on input that is no report and never ends,
// on a report larger than the memory they may take, and on outside text
// that a message shows. The native programs: the reading is the same code
// in every build, and a FIFO or a limit on memory is a POSIX thing.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "e2e/harness.h"
#include "support/report_text.h"

namespace brindle::e2e {
namespace {

RunResult RunNative(const TempTree& tree, const std::string& program, std::vector<std::string> args,
                    const std::string& stdinPath = "") {
  RunOptions options;
  options.program = program;
  options.native = true;
  options.args = std::move(args);
  options.stdinPath = stdinPath;
  // Generous: a run that is refused ends in milliseconds, but the host may be
  // busy with other builds when the large reports are read.
  options.timeoutSeconds = 120;
  return RunBrindle(tree.path(), options);
}

// `pattern` over and over, `size` bytes of it.
std::string Repeated(const std::string& pattern, size_t size) {
  std::string text;
  while (text.size() < size) text += pattern;
  text.resize(size);
  return text;
}

// Writes `pattern` (or random bytes, when it is empty) into the FIFO at
// `path` for as long as a reader takes them, or until `stop`.
class EndlessWriter {
 public:
  EndlessWriter(std::string path, std::string pattern)
      : thread_([this, path = std::move(path), pattern = std::move(pattern)] {
          Write(path, pattern);
        }) {}
  ~EndlessWriter() {
    stop_ = true;
    thread_.join();
  }
  uint64_t Written() const { return written_; }

 private:
  void Write(const std::string& path, const std::string& pattern) {
    // Open without blocking: a reader that never comes must not hang the test.
    int fd = -1;
    while (!stop_ && (fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (fd < 0) return;
    std::string block = pattern.empty() ? std::string(65536, '\0') : Repeated(pattern, 65536);
    std::mt19937 random(29);
    while (!stop_) {
      if (pattern.empty()) {
        for (char& c : block) c = static_cast<char>(random());
      }
      pollfd p{fd, POLLOUT, 0};
      if (::poll(&p, 1, 10) <= 0) continue;
      const ssize_t n = ::write(fd, block.data(), block.size());
      if (n < 0 && errno != EAGAIN && errno != EINTR) break;  // EPIPE: the reader is gone
      if (n > 0) written_ += static_cast<uint64_t>(n);
    }
    ::close(fd);
  }

  std::atomic<bool> stop_{false};
  std::atomic<uint64_t> written_{0};
  std::thread thread_;
};

// A log brindle could have written of one directory with `modules` rows.
std::string WideLog(int modules) {
  std::string text =
      std::string(report::kBanner) + ": Home Directory is .\n\n: Directory: .\n" + report::kHeader;
  for (int i = 0; i < modules; ++i) {
    text += report::Row("m" + std::to_string(i),
                        "      1      1      1      1      1        1        1");
  }
  const std::string n = std::to_string(modules);
  std::string sum = report::Row(":. (" + n + ")", "");
  sum.pop_back();
  for (int f = 0; f < 5; ++f) sum += std::string(7 - n.size(), ' ') + n;
  for (int f = 0; f < 2; ++f) sum += std::string(9 - n.size(), ' ') + n;
  text += sum + "\n\n: Directories scanned: 1\n: === Brindle done.\n";
  return Lines(text);
}

// A console output of one chain of `depth` directories named d, with one
// module at the bottom: a small report whose JSON, a path for every node,
// grows with the square of its depth.
std::string DeepConsole(int depth) {
  std::string path = ".";
  for (int i = 0; i < depth; ++i) path += "/d";
  const std::string counts = "      1      1      1      1      1        1        1";
  std::string text = "\n" + std::string(report::kBanner) +
                     ": Home Directory is .\n\n: Directory: " + path + "\n" + report::kHeader +
                     report::Row("a", counts);
  for (int i = 0; i < depth; ++i) text += report::Row(":d (1)", counts) + "\n";
  text += report::Row(":. (1)", counts) + "\n: Directories scanned: " + std::to_string(depth + 1) +
          "\n: === Brindle done.\n";
  return Lines(text);
}

const std::string kNotReport =
    "this is not a brindle report: expected the banner ': === Brindle v...', found ";

// Endless input that is no report ends at once: one line, the program's
// status for trouble, nothing on standard output; the writer is left with
// a broken pipe long before it has written much.
TEST(ReportInput, EndlessInputIsRefusedAtOnce) {
  signal(SIGPIPE, SIG_IGN);
  TempTree tree;
  tree.Write("good.log", WideLog(1));
  const struct {
    const char* what;
    std::string pattern;
    std::string message;  // after "PROGRAM: NAME:"
  } cases[] = {
      {"zeros", std::string(1, '\0'),
       "1:1: this is not a report but binary data: a NUL byte (byte 1 of the file), which no "
       "report holds"},
      {"y and a line end", "y\n", "1: " + kNotReport + "'y'"},
      {"a line without end", "abc", "1: " + kNotReport + "'" + Repeated("abc", 80) + "...'"},
  };
  for (const auto& c : cases) {
    for (bool standardInput : {false, true}) {
      for (const char* program : {"map", "diff"}) {
        const bool map = program[0] == 'm';
        tree.Fifo("endless");
        RunResult r;
        uint64_t written = 0;
        {
          EndlessWriter writer(tree.At("endless"), c.pattern);
          const std::string input = standardInput ? "-" : "endless";
          std::vector<std::string> args = {input};
          if (!map) args.push_back("good.log");
          r = RunNative(tree, map ? BRINDLE_DEFAULT_MAP : BRINDLE_DEFAULT_DIFF, args,
                        standardInput ? tree.At("endless") : "");
          written = writer.Written();
        }
        ::unlink(tree.At("endless").c_str());
        const std::string where = std::string(c.what) + ", brindle-" + program +
                                  (standardInput ? " from standard input" : " from a FIFO");
        EXPECT_FALSE(r.timedOut) << where;
        EXPECT_EQ(r.status, map ? 1 : 2) << where;
        EXPECT_EQ(r.out, "") << where;
        EXPECT_EQ(r.err, std::string("brindle-") + program + ": " +
                             (standardInput ? "standard input" : "endless") + ":" + c.message +
                             "\n")
            << where;
        EXPECT_LT(written, uint64_t{16} << 20) << where;
      }
    }
  }
}

// A first line that is no report is refused as soon as it arrives, by the
// program under test (the Windows one too), while its writer still holds
// the pipe open and sends nothing more: no read waits for a whole block.
TEST(ReportInput, RefusedAsSoonAsTheFirstLineArrives) {
  TempTree tree;
  tree.Fifo("slow");
  std::atomic<bool> done{false};
  std::thread writer([&] {
    int fd = -1;
    while (!done && (fd = ::open(tree.At("slow").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (fd < 0) return;
    (void)!::write(fd, "y\n", 2);
    // Held open far longer than the program takes to answer.
    for (int i = 0; i < 3000 && !done; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ::close(fd);
  });
  RunOptions options;
  options.program = CompanionProgram("brindle-map");
  options.args = {"-"};
  options.stdinPath = tree.At("slow");
  const auto start = std::chrono::steady_clock::now();
  const RunResult r = RunBrindle(tree.path(), options);
  const auto took = std::chrono::steady_clock::now() - start;
  done = true;
  writer.join();
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "brindle-map: standard input:1: " + kNotReport + "'y'" +
                       (CurrentTarget().windows ? "\r\n" : "\n"));
  EXPECT_LT(took, std::chrono::seconds(20)) << "waited for the end of the pipe";
}

// Random bytes: refused for the NUL byte or the line that comes first,
// whichever it is, after the first block.
TEST(ReportInput, EndlessRandomBytesAreRefused) {
  signal(SIGPIPE, SIG_IGN);
  TempTree tree;
  tree.Fifo("random");
  RunResult r;
  {
    EndlessWriter writer(tree.At("random"), "");
    r = RunNative(tree, BRINDLE_DEFAULT_MAP, {"random"});
  }
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  const bool binary =
      r.err.find(": this is not a report but binary data: a NUL byte (byte ") != std::string::npos;
  const bool notReport = r.err.find(": " + kNotReport + "'") != std::string::npos;
  EXPECT_TRUE(binary || notReport) << r.err;
  EXPECT_EQ(r.err.rfind("brindle-map: random:1:", 0), 0u) << r.err;
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
}

// A report larger than the memory the program may take: one line, the
// status of a failure, no core dump, and the page it was to replace kept.
TEST(ReportInput, OutOfMemory) {
#ifdef BRINDLE_SANITIZED
  GTEST_SKIP() << "the sanitizers reserve more address space than the limit leaves";
#endif
  TempTree tree;
  tree.Write("big.log", WideLog(250000));
  tree.Write("map.html", "the old page\n");
  tree.Write("deep.txt", DeepConsole(10000));
  tree.Write("deep.json", "the old JSON\n");
  const std::string limit = "ulimit -v 24576 && exec \"$0\" \"$@\"";
  const struct {
    std::string program;
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {BRINDLE_DEFAULT_MAP,
       {"-o", "map.html", "big.log"},
       1,
       "brindle-map: out of memory reading big.log\n"},
      {BRINDLE_DEFAULT_DIFF,
       {"big.log", "big.log"},
       2,
       "brindle-diff: out of memory reading big.log\n"},
      // Read within the limit; its JSON, 100 MB, is not.
      {BRINDLE_DEFAULT_MAP,
       {"--json", "-o", "deep.json", "deep.txt"},
       1,
       "brindle-map: out of memory writing deep.json\n"},
      {BRINDLE_DEFAULT_DIFF,
       {"--json", "--all", "deep.txt", "deep.txt"},
       2,
       "brindle-diff: out of memory writing standard output\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"-c", limit, c.program};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult r = RunNative(tree, "/bin/sh", args);
    EXPECT_EQ(r.status, c.status) << c.program;
    EXPECT_EQ(r.out, "") << c.program;
    EXPECT_EQ(r.err, c.err) << c.program;
  }
  EXPECT_EQ(tree.Read("map.html"), "the old page\n");
  EXPECT_EQ(tree.Read("deep.json"), "the old JSON\n");
  const std::vector<std::string> left = {"big.log", "deep.json", "deep.txt", "map.html"};
  EXPECT_EQ(tree.Names(), left) << "nothing made beside the outputs";
  // Without the limit the same report reads.
  const RunResult r = RunNative(tree, BRINDLE_DEFAULT_DIFF, {"big.log", "big.log"});
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

// Outside text in a message is escaped and cut: a file name from the command
// line, and the failure report of a run, whatever bytes they hold.
TEST(ReportInput, MessagesShowOutsideTextEscaped) {
  TempTree tree;
  const std::string failed = Lines(std::string("\n") + report::kBanner +
                                   ": Home Directory is .\n\n: Directory: .\n" + report::kHeader) +
                             "Exception EInOutError in module \x1b[2J at 00401060.\r\n"
                             "\x1b]0;title\x07\r\n\r\n";
  tree.Write("failed.log", failed);
  tree.Write("good.log", WideLog(1));
  const struct {
    std::string program;
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {BRINDLE_DEFAULT_MAP,
       {"no\x1b[31mne.log"},
       "brindle-map: cannot read no\\x1B[31mne.log: No such file or directory\n"},
      {BRINDLE_DEFAULT_MAP,
       {"--bo\rgus"},
       "brindle-map: unknown option --bo\\x0Dgus\n"
       "Try 'brindle-map --help'.\n"},
      {BRINDLE_DEFAULT_MAP,
       {"failed.log"},
       "brindle-map: failed.log:9: the run failed: Exception EInOutError in module \\x1B[2J at "
       "00401060. \\x1B]0;title\\x07\n"},
      {BRINDLE_DEFAULT_DIFF,
       {"good.log", "failed.log"},
       "brindle-diff: failed.log:9: the run failed: Exception EInOutError in module \\x1B[2J at "
       "00401060. \\x1B]0;title\\x07\n"},
      {BRINDLE_DEFAULT_DIFF,
       {"good.log", std::string(300, 'n') + "\x9b"},
       "brindle-diff: cannot read " + std::string(240, 'n') + "...: File name too long\n"},
  };
  for (const auto& c : cases) {
    const RunResult r = RunNative(tree, c.program, c.args);
    EXPECT_EQ(r.out, "") << c.args[0];
    EXPECT_EQ(r.err, c.err) << c.args[0];
  }
}

}  // namespace
}  // namespace brindle::e2e
