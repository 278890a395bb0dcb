// Runs that meet trouble: output channels that fail, trees and files that
// change or refuse access, names and contents of every kind. Each ends
// counted correctly, or with the failure report and status 1, and the log
// keeps every line written before, each complete.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "e2e/harness.h"
#include "support/report_text.h"

namespace brindle::e2e {
namespace {

const std::string kHeader = Lines(report::kHeader);
const std::string kLogHeader = Lines(report::kLogHeader);

// The fields of a module or directory that holds one file "x;".
const char kOne[] = "      1      1      0      0      1        2        1";
const char kOneRatios[] = "  0.000  0.000  1.000  1.000";

// A row as the program writes it; the label is any bytes, taken as they are.
std::string Row(const std::string& label, const std::string& fields) {
  std::string row = report::Row(label, fields);
  return row.insert(row.size() - 1, "\r");
}

std::string Failure(const std::string& address, const std::string& text) {
  return Lines("Exception EInOutError in module " + CurrentTarget().programName + " at " + address +
               ".\n" + text + ".\n\n");
}

std::string Closing(int64_t dirs) {
  return Lines(": Directories scanned: " + std::to_string(dirs) + "\n: === Brindle done.\n");
}

// The lines of a text, each with its CR LF.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find("\r\n", at);
    end = end == std::string::npos ? text.size() : end + 2;
    lines.push_back(text.substr(at, end - at));
    at = end;
  }
  return lines;
}

std::string Join(const std::vector<std::string>& lines, size_t count) {
  std::string text;
  for (size_t i = 0; i < count && i < lines.size(); ++i) text += lines[i];
  return text;
}

// A log cut short by a failure: the lines of a complete run's log up to some
// point, each line whole, the closing line missing.
void ExpectWholeLinesOf(const std::string& log, const std::string& complete) {
  EXPECT_LT(log.size(), complete.size());
  EXPECT_GT(log.size(), LogBanner().size());
  EXPECT_EQ(log, complete.substr(0, log.size()));
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log.substr(log.size() - 2), "\r\n");
}

// One directory of `count` modules with long names, so the console text
// is far larger than a pipe holds; "z.c" sorts last.
void WriteManyModules(const TempTree& tree, int count) {
  for (int i = 0; i < count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "m%04d", i);
    tree.Write(name + std::string(200, 'x') + ".c", "x;\n");
  }
  tree.Write("z.c", "x;\n");
}

// The signals that end a run and hand over the gathered log first.
constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The program started by hand, for what RunBrindle cannot set up: standard
// output on a pipe, a terminal or closed, a signal while it runs, signals
// ignored from the start (`ignored`; the others as the system starts them).
pid_t Start(const std::string& cwd, const std::vector<std::string>& args, int out,
            const std::string& errPath, bool unprivileged = false,
            const std::vector<int>& ignored = {}) {
  std::vector<std::string> argv;
  if (!CurrentTarget().emulator.empty()) argv.push_back(CurrentTarget().emulator);
  argv.push_back(CurrentTarget().program);
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  for (std::string& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    int in = EmptyInput();
    if (err < 0 || in < 0 || ::chdir(cwd.c_str()) != 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(err, 2);
    if (out >= 0) {
      ::dup2(out, 1);
    } else {
      ::close(1);
    }
    ::close(in);
    ::close(err);
    if (unprivileged && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
      ::_exit(126);
    }
    // The usual limit of open files, whatever the test runner allows, and no
    // core file from a run the test ends with SIGQUIT.
    struct rlimit files {};
    ::getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = std::min<rlim_t>(files.rlim_max, 1024);
    ::setrlimit(RLIMIT_NOFILE, &files);
    struct rlimit core {};
    ::setrlimit(RLIMIT_CORE, &core);
    for (int signal : kInterrupts) ::signal(signal, SIG_DFL);
    for (int signal : ignored) ::signal(signal, SIG_IGN);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execv(cargv[0], cargv.data());
    ::_exit(127);
  }
  return pid;
}

// The exit status, or 128 + the signal; kills the program after `seconds`.
// `peakKb` receives the most memory the program held, in KB.
int Wait(pid_t pid, int seconds = 60, long* peakKb = nullptr) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  struct rusage usage {};
  while (::wait4(pid, &status, WNOHANG, &usage) != pid) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (peakKb) *peakKb = usage.ru_maxrss;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Waits until nobody could write more into the pipe without blocking.
bool WaitUntilFull(int fd, int seconds = 30) {
  int capacity = ::fcntl(fd, F_GETPIPE_SZ);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    int held = 0;
    if (::ioctl(fd, FIONREAD, &held) == 0 && held >= capacity) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

std::string ReadToEnd(int fd) {
  std::string text;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return text;
    text.append(buffer, static_cast<size_t>(n));
  }
}

// Starts the program in `cwd` with standard output on a new pipe, whose
// reading end `out` the test holds.
struct Piped {
  pid_t pid = -1;
  int out = -1;
};
Piped StartOnPipe(const std::string& cwd, const std::string& errPath, bool unprivileged = false,
                  bool nonBlocking = false, const std::vector<int>& ignored = {}) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return {};
  if (nonBlocking) ::fcntl(ends[1], F_SETFL, ::fcntl(ends[1], F_GETFL) | O_NONBLOCK);
  pid_t pid = Start(cwd, {}, ends[1], errPath, unprivileged, ignored);
  ::close(ends[1]);
  return {pid, ends[0]};
}

// The tree of WriteManyModules, run once to the end, to compare with.
RunResult CompleteRun(const TempTree& tree, int modules, bool unprivileged = false) {
  WriteManyModules(tree, modules);
  RunOptions options;
  options.asUnprivileged = unprivileged;
  return RunBrindle(tree.path(), options);
}

// The run of a directory that holds the single module `label`, a file "x;"
// unless other fields are given.
std::string OneModule(const std::string& banner, const std::string& header,
                      const std::string& label, const std::string& fields) {
  return banner + Lines(": Home Directory is .\n\n: Directory: .\n") + header + Row(label, fields) +
         Row(":. (1)", fields) + "\r\n" + Closing(1);
}
std::string OneModuleConsole(const std::string& label, const std::string& fields = kOne) {
  return OneModule(ConsoleBanner(), kHeader, label, fields);
}
std::string OneModuleLog(const std::string& label,
                         const std::string& fields = std::string(kOne) + kOneRatios) {
  return OneModule(LogBanner(), kLogHeader, label, fields);
}

// Standard output that takes nothing: the report goes to standard error, and
// the log never ends with the closing line of a run that failed.
TEST(BrokenOutput, StandardOutputThatFails) {
  if (CurrentTarget().windows) GTEST_SKIP() << "POSIX devices and descriptors";
  struct Case {
    const char* name;
    bool full;  // false: standard output closed
    const char* text;
  } cases[] = {
      {"full device", true, "Disk full"},
      {"closed", false, "I/O error 9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempTree tree;
    tree.Write("a.c", "x;\n");
    TempTree capture;
    // A full device of the test's own, numbered as the system's is.
    if (c.full && !capture.Device("full", 1, 7)) {
      std::printf("skipped: %s: making a device node needs root\n", c.name);
      continue;
    }
    int out = c.full ? ::open(capture.At("full").c_str(), O_WRONLY | O_CLOEXEC) : -1;
    ASSERT_TRUE(!c.full || out >= 0);
    pid_t pid = Start(tree.path(), {}, out, capture.At("err"));
    if (out >= 0) ::close(out);
    EXPECT_EQ(Wait(pid), 1);
    EXPECT_EQ(capture.Read("err"), Failure("00401040", c.text));
    std::string log = OneModuleLog("a");
    EXPECT_EQ(tree.Read("brindle.log"),
              log.substr(0, log.size() - Closing(1).size()) + Lines(": Directories scanned: 1\n"));
  }
}

// `brindle | head -c 10`: the reader goes away, the program is not killed by
// the broken pipe but reports it.
TEST(BrokenOutput, ReaderThatStopsEarly) {
  if (CurrentTarget().windows) GTEST_SKIP() << "POSIX pipes";
  TempTree tree;
  RunResult complete = CompleteRun(tree, 1000);
  ASSERT_EQ(complete.status, 0);
  ASSERT_GT(complete.out.size(), 3u * 65536);
  TempTree capture;
  Piped run = StartOnPipe(tree.path(), capture.At("err"));
  ASSERT_GE(run.out, 0);
  std::string head;
  char buffer[10];
  while (head.size() < sizeof buffer) {
    ssize_t n = ::read(run.out, buffer, sizeof buffer - head.size());
    if (n <= 0) break;
    head.append(buffer, static_cast<size_t>(n));
  }
  ::close(run.out);
  EXPECT_EQ(Wait(run.pid), 1);
  EXPECT_EQ(head, complete.out.substr(0, 10));
  EXPECT_EQ(capture.Read("err"), Failure("00401040", "I/O error 32"));
  ExpectWholeLinesOf(tree.Read("brindle.log"), complete.log);
}

// Standard output inherited non-blocking, read by a slow reader: a full
// pipe means waiting, not failing.
TEST(BrokenOutput, NonBlockingPipeIsWaitedFor) {
  if (CurrentTarget().windows) GTEST_SKIP() << "POSIX pipes";
  TempTree tree;
  RunResult complete = CompleteRun(tree, 1000);
  ASSERT_EQ(complete.status, 0);
  TempTree capture;
  Piped run = StartOnPipe(tree.path(), capture.At("err"), false, true);
  ASSERT_GE(run.out, 0);
  EXPECT_TRUE(WaitUntilFull(run.out));
  std::string out = ReadToEnd(run.out);
  ::close(run.out);
  EXPECT_EQ(Wait(run.pid), 0);
  EXPECT_EQ(capture.Read("err"), "");
  EXPECT_TRUE(out == complete.out) << out.size() << " bytes, expected " << complete.out.size();
  EXPECT_TRUE(tree.Read("brindle.log") == complete.log);
}

// Ctrl-C or a kill while the program waits on a full pipe, in the middle of
// the run: it ends by the signal, keeping the log written so far. Started
// with the signal ignored (nohup and the like), it goes on to the end.
TEST(BrokenOutput, SignalMidRun) {
  if (CurrentTarget().windows) GTEST_SKIP() << "POSIX signals";
  TempTree tree;
  RunResult complete = CompleteRun(tree, 1000);
  ASSERT_EQ(complete.status, 0);
  for (int signal : kInterrupts) {
    for (bool ignored : {false, true}) {
      SCOPED_TRACE(std::to_string(signal) + (ignored ? " ignored from the start" : ""));
      TempTree capture;
      Piped run = StartOnPipe(tree.path(), capture.At("err"), false, false,
                              ignored ? std::vector<int>{signal} : std::vector<int>{});
      ASSERT_GE(run.out, 0);
      EXPECT_TRUE(WaitUntilFull(run.out));
      // An ignored signal is dropped when it is sent.
      ::kill(run.pid, signal);
      if (ignored) {
        const std::string out = ReadToEnd(run.out);
        ::close(run.out);
        EXPECT_EQ(Wait(run.pid), 0);
        EXPECT_TRUE(out == complete.out)
            << out.size() << " bytes, expected " << complete.out.size();
        EXPECT_TRUE(tree.Read("brindle.log") == complete.log);
        continue;
      }
      EXPECT_EQ(Wait(run.pid), 128 + signal);
      const std::string delivered = ReadToEnd(run.out);
      ::close(run.out);
      const std::string log = tree.Read("brindle.log");
      ExpectWholeLinesOf(log, complete.log);
      // The log holds the lines the console has handed out, though its text
      // is gathered in memory: it is handed over on the signal. The console
      // has three more at most: its opening empty line, the line whose text
      // started the blocked write, and part of a line.
      EXPECT_GE(SplitLines(log).size() + 3, SplitLines(delivered).size());
    }
  }
}

// The lines of `text` that are rows of WriteManyModules's modules, up to the
// last line end.
size_t ModuleRows(const std::string& text) {
  size_t rows = 0;
  for (const std::string& line : SplitLines(text)) {
    if (line.size() > 2 && line[0] == 'm' && line.compare(line.size() - 2, 2, "\r\n") == 0) {
      ++rows;
    }
  }
  return rows;
}

// All that the terminal `master` holds now, without waiting for more.
std::string DrainNow(int master) {
  const int flags = ::fcntl(master, F_GETFL);
  ::fcntl(master, F_SETFL, flags | O_NONBLOCK);
  std::string text = ReadToEnd(master);
  ::fcntl(master, F_SETFL, flags);
  return text;
}

// Standard output a terminal: every line shows at once, and the log is never
// behind it. Nobody reads the terminal at first, so the program soon waits
// on it in the middle of the run; it is stopped there, and what the terminal
// has taken is compared with the log, row by row. Written in blocks, either
// would be a block of some 200 rows behind the other.
TEST(Terminal, EveryLineShowsAtOnceAndTheLogKeepsUp) {
  if (CurrentTarget().windows) GTEST_SKIP() << "POSIX terminals";
  TempTree tree;
  RunResult complete = CompleteRun(tree, 1000);
  ASSERT_EQ(complete.status, 0);
  int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(terminal, 0);
  // Bytes pass unchanged, as to a terminal program that shows them.
  struct termios raw;
  ASSERT_EQ(::tcgetattr(terminal, &raw), 0);
  ::cfmakeraw(&raw);
  ASSERT_EQ(::tcsetattr(terminal, TCSANOW, &raw), 0);
  ASSERT_EQ(::unlink(tree.At("brindle.log").c_str()), 0);
  TempTree capture;
  pid_t pid = Start(tree.path(), {}, terminal, capture.At("err"));
  ::close(terminal);

  // The terminal takes far less than the run writes (some 60 rows here).
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (ModuleRows(tree.Read("brindle.log")) < 20 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(::kill(pid, SIGSTOP), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, WUNTRACED), pid);
  ASSERT_TRUE(WIFSTOPPED(status));
  const std::string log = tree.Read("brindle.log");
  std::string shown = DrainNow(master);
  ASSERT_GE(ModuleRows(log), 20u);
  EXPECT_LT(ModuleRows(log), 1000u);
  // The console writes a row, then the log: the log has that row or the one
  // before.
  EXPECT_LE(ModuleRows(log), ModuleRows(shown));
  EXPECT_GE(ModuleRows(log) + 1, ModuleRows(shown));
  EXPECT_EQ(shown, complete.out.substr(0, shown.size()));
  EXPECT_EQ(log, complete.log.substr(0, log.size()));

  ::kill(pid, SIGCONT);
  shown += ReadToEnd(master);
  ::close(master);
  EXPECT_EQ(Wait(pid), 0);
  EXPECT_TRUE(shown == complete.out) << shown.size() << " bytes, expected " << complete.out.size();
  EXPECT_TRUE(tree.Read("brindle.log") == complete.log);
  EXPECT_EQ(capture.Read("err"), "");
}

// A file that disappears, or loses its read permission, after its directory
// was listed: the program is held on a full pipe between the listing and
// the opening of the last file, the file changes, then the pipe drains.
// This holds as long as the console is written in blocks well below the
// megabyte of rows that come before the last file.
TEST(ChangingTree, SourceChangesBetweenListingAndOpening) {
  if (CurrentTarget().windows) GTEST_SKIP() << "POSIX pipes and permissions";
  struct Case {
    const char* name;
    bool unlinked;  // else its permissions are taken away
    const char* text;
  } cases[] = {
      {"vanishes", true, "File not found"},
      {"becomes unreadable", false, "File access denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempTree tree;
    tree.Mode("", 0777);
    RunResult complete = CompleteRun(tree, 4000, true);
    ASSERT_EQ(complete.status, 0);
    TempTree capture;
    Piped run = StartOnPipe(tree.path(), capture.At("err"), true);
    ASSERT_GE(run.out, 0);
    ASSERT_TRUE(WaitUntilFull(run.out));
    if (c.unlinked) {
      ASSERT_EQ(::unlink(tree.At("z.c").c_str()), 0);
    } else {
      tree.Mode("z.c", 0);
    }
    std::string out = ReadToEnd(run.out);
    ::close(run.out);
    EXPECT_EQ(Wait(run.pid), 1);
    const std::string lastRow = "\r\n" + Row("z", kOne);
    size_t consoleCut = complete.out.find(lastRow);
    size_t logCut = complete.log.find("\r\n" + Row("z", std::string(kOne) + kOneRatios));
    ASSERT_NE(consoleCut, std::string::npos);
    ASSERT_NE(logCut, std::string::npos);
    EXPECT_TRUE(out == complete.out.substr(0, consoleCut + 2) + Failure("00401050", c.text))
        << "console ends with: " << out.substr(out.size() - 300);
    EXPECT_TRUE(tree.Read("brindle.log") == complete.log.substr(0, logCut + 2));
    EXPECT_EQ(capture.Read("err"), "");
  }
}

// The program opens the next files ahead of the one it counts, across
// directories. A file that cannot be opened still fails at its own turn,
// after every row before it; a pipe and a device named like sources are
// left out and never block.
TEST(ReadAhead, AFailureWaitsForItsTurn) {
  if (CurrentTarget().windows) GTEST_SKIP() << "POSIX permissions, pipes and devices";
  TempTree tree;
  tree.Mode("", 0777);
  for (const char* dir : {"a", "b", "c"}) {
    for (int i = 0; i < 40; ++i) {
      tree.Write(std::string(dir) + "/m" + std::to_string(10 + i) + ".c", "x;\n");
    }
  }
  tree.Fifo("b/pipe.c");
  // An endless device of the tree's own (where this process may make one).
  tree.Device("b/zero.c", 1, 5);
  RunOptions options;
  options.args = {"/S"};
  options.asUnprivileged = true;
  options.timeoutSeconds = 20;
  RunResult complete = RunBrindle(tree.path(), options);
  ASSERT_FALSE(complete.timedOut);
  ASSERT_EQ(complete.status, 0);

  tree.Mode("b/m30.c", 0);
  RunResult r = RunBrindle(tree.path(), options);
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.status, 1);
  const std::string heading = Lines(": Directory: .{/}b\n");
  size_t consoleCut = complete.out.find("\r\n" + Row("m30", kOne), complete.out.find(heading));
  size_t logCut = complete.log.find("\r\n" + Row("m30", std::string(kOne) + kOneRatios),
                                    complete.log.find(heading));
  ASSERT_NE(consoleCut, std::string::npos);
  ASSERT_NE(logCut, std::string::npos);
  EXPECT_EQ(r.out,
            complete.out.substr(0, consoleCut + 2) + Failure("00401050", "File access denied"));
  EXPECT_EQ(r.log, complete.log.substr(0, logCut + 2));
}

// Directories the user may not read or enter, as a user that the permissions
// bind: one that cannot be listed is empty; one whose names can be listed
// but whose files cannot be reached ends the run with the report.
TEST(ChangingTree, DirectoriesWithoutPermission) {
  if (CurrentTarget().windows) GTEST_SKIP() << "POSIX permissions";
  struct Case {
    const char* name;
    mode_t mode;
    std::string console;
    std::string log;
    int status;
  } cases[] = {
      {"no read permission", 0333,
       ConsoleBanner() + Lines(": Home Directory is .\n\n: Directory: .\n") + kHeader +
           Row("a", kOne) + Row(":. (1)", kOne) + "\r\n" + Closing(2),
       LogBanner() + Lines(": Home Directory is .\n\n: Directory: .\n") + kLogHeader +
           Row("a", std::string(kOne) + kOneRatios) +
           Row(":. (1)", std::string(kOne) + kOneRatios) + "\r\n" + Closing(2),
       0},
      {"no search permission", 0444,
       ConsoleBanner() + Lines(": Home Directory is .\n\n: Directory: .\n") + kHeader +
           Row("a", kOne) + Lines(": Directory: .{/}sub\n") + kHeader +
           Failure("00401050", "File access denied"),
       LogBanner() + Lines(": Home Directory is .\n\n: Directory: .\n") + kLogHeader +
           Row("a", std::string(kOne) + kOneRatios) + Lines(": Directory: .{/}sub\n") + kLogHeader,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempTree tree;
    tree.Mode("", 0777);
    tree.Write("a.c", "x;\n");
    tree.Write("sub/b.c", "y;\n");
    tree.Mode("sub", c.mode);
    RunOptions options;
    options.args = {"/S"};
    options.asUnprivileged = true;
    RunResult r = RunBrindle(tree.path(), options);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.console);
    EXPECT_EQ(r.log, c.log);
  }
}

TEST(BrokenLog, ReadOnlyWorkingDirectoryLeavesOnlyTheReport) {
  if (CurrentTarget().windows) GTEST_SKIP() << "POSIX permissions";
  TempTree tree;
  tree.Write("a.c", "x;\n");
  tree.Mode("", 0555);
  RunOptions options;
  options.asUnprivileged = true;
  RunResult r = RunBrindle(tree.path(), options);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, Failure("00401010", "File access denied"));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.log, "<none>");
}

// The log's file system fills up in the middle of the run: a one-page
// tmpfs as the working directory, the tree beside it.
TEST(BrokenLog, DiskFillsUpMidRun) {
  if (CurrentTarget().windows) GTEST_SKIP() << "POSIX mount";
  TempTree tree;
  for (int i = 0; i < 60; ++i) tree.Write("src/m" + std::to_string(100 + i) + ".c", "x;\n");
  tree.MakeDir("full");
  tree.MakeDir("small");
  const long page = ::sysconf(_SC_PAGESIZE);
  const std::string size = "size=" + std::to_string(page);
  if (::mount("tmpfs", tree.At("small").c_str(), "tmpfs", 0, size.c_str()) != 0) {
    GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(errno);
  }
  struct Unmount {
    std::string path;
    ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
  } unmount{tree.At("small")};

  RunResult complete = RunBrindle(tree.At("full"), {"root=../src"});
  ASSERT_EQ(complete.status, 0);
  ASSERT_GT(complete.log.size(), static_cast<size_t>(page));
  RunResult r = RunBrindle(tree.At("small"), {"root=../src"});

  // The log keeps the lines that fit whole. Its text is handed over with the
  // console's, here all at once before the closing line, so the console has
  // everything up to there, then the report.
  std::vector<std::string> logLines = SplitLines(complete.log);
  size_t kept = 0;
  size_t bytes = 0;
  while (kept < logLines.size() && bytes + logLines[kept].size() <= static_cast<size_t>(page)) {
    bytes += logLines[kept++].size();
  }
  ASSERT_LT(kept, logLines.size());
  std::vector<std::string> consoleLines = SplitLines(complete.out);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, Join(consoleLines, consoleLines.size() - 1) + Failure("00401020", "Disk full"));
  EXPECT_EQ(r.log, Join(logLines, kept));
}

// Names are bytes: spaces, line feeds, bytes that are not UTF-8 and the
// longest name a directory entry holds reach the row label unchanged.
TEST(Names, AnyBytesReachTheLabel) {
  if (CurrentTarget().windows) GTEST_SKIP() << "POSIX names";
  const std::string longBase(253, 'n');
  struct Case {
    std::string file;
    std::string label;
  } cases[] = {
      {"with space.c", "with space"},     {" lead.c", " lead"},        {"new\nline.c", "new\nline"},
      {"\xff\xfe\x80.c", "\xff\xfe\x80"}, {longBase + ".c", longBase},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempTree tree;
    tree.Write(c.file, "x;\n");
    RunResult r = RunBrindle(tree.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, OneModuleConsole(c.label));
    EXPECT_EQ(r.log, OneModuleLog(c.label));
  }
}

// Builds `depth` nested directories named `name` with openat, since the full
// path may be too long for one call, and a file deep.c at the bottom. With
// `sibling`, every level also holds an empty directory of that name.
void MakeNested(const TempTree& tree, const std::string& name, int depth,
                const std::string& sibling = "") {
  int fd = ::open(tree.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  for (int i = 0; i < depth; ++i) {
    if (!sibling.empty()) {
      ASSERT_EQ(::mkdirat(fd, sibling.c_str(), 0755), 0);
    }
    ASSERT_EQ(::mkdirat(fd, name.c_str(), 0755), 0);
    int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(fd);
    ASSERT_GE(next, 0);
    fd = next;
  }
  int file = ::openat(fd, "deep.c", O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(file, 0);
  ASSERT_EQ(::write(file, "x;\n", 3), 3);
  ::close(file);
  ::close(fd);
}

// rm walks any depth; the temporary tree's own cleanup may not.
void RemoveNested(const TempTree& tree) {
  std::string command = "rm -rf '" + tree.path() + "'/*";
  EXPECT_EQ(std::system(command.c_str()), 0);
}

// Paths far beyond PATH_MAX, and a tree deeper than any call stack would
// take: counted like any other, one summary row per level, in memory that
// grows no faster than the depth, and under the usual limit of 1,024 open
// files. An empty sibling at every level, walked after the deep one, keeps
// every level's directory wanted until the walk comes back up to it.
TEST(Paths, DeepNesting) {
  if (CurrentTarget().windows) GTEST_SKIP() << "POSIX paths";
  struct Case {
    std::string name;
    int depth;
    std::string sibling;
  } cases[] = {
      {std::string(200, 'd'), 40, ""},
      {"d", 10000, ""},
      {"d", 10000, "e"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    SCOPED_TRACE(c.sibling);
    TempTree tree;
    MakeNested(tree, c.name, c.depth, c.sibling);
    TempTree capture;
    int console = ::open(capture.At("out").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(console, 0);
    pid_t pid = Start(tree.path(), {"/S"}, console, capture.At("err"));
    ::close(console);
    long peakKb = 0;
    EXPECT_EQ(Wait(pid, 120, &peakKb), 0);
    const std::string output = capture.Read("out");
    const std::string written = tree.Read("brindle.log");
    RemoveNested(tree);
#ifndef BRINDLE_SANITIZED
    // The whole path kept for every level took 200 MB at 10,000 levels.
    EXPECT_LT(peakKb, 32 * 1024);
#endif
    std::string dir = ".";
    for (int i = 0; i < c.depth; ++i) dir += "/" + c.name;
    std::string out = ConsoleBanner() + Lines(": Home Directory is .\n\n") + ": Directory: " + dir +
                      "\r\n" + kHeader + Row("deep", kOne);
    std::string log = LogBanner() + Lines(": Home Directory is .\n\n") + ": Directory: " + dir +
                      "\r\n" + kLogHeader + Row("deep", std::string(kOne) + kOneRatios);
    for (int i = 0; i < c.depth; ++i) {
      out += Row(":" + c.name + " (1)", kOne) + "\r\n";
      log += Row(":" + c.name + " (1)", std::string(kOne) + kOneRatios) + "\r\n";
    }
    const int dirs = c.sibling.empty() ? c.depth + 1 : 2 * c.depth + 1;
    out += Row(":. (1)", kOne) + "\r\n" + Closing(dirs);
    log += Row(":. (1)", std::string(kOne) + kOneRatios) + "\r\n" + Closing(dirs);
    // Whole texts compared, but not printed: they run to megabytes.
    EXPECT_TRUE(output == out) << output.size() << " bytes, expected " << out.size();
    EXPECT_TRUE(written == log) << written.size() << " bytes, expected " << log.size();
  }
}

// A root that may be searched but not read is a directory all the same,
// however long its path: short, at the length where the program starts to
// take a path in steps, up to the longest the system takes at once, beyond.
TEST(Paths, SearchOnlyRootOfAnyLength) {
  if (CurrentTarget().windows) GTEST_SKIP() << "POSIX permissions";
  // Root runs the program as nobody, so 0711 binds; anyone else runs it as
  // the owner, whom 0111 keeps from reading.
  const mode_t mode = RunningAsRoot() ? 0711 : 0111;
  for (size_t length : {6, 2047, 2048, 3000, 4095, 6000}) {
    SCOPED_TRACE(length);
    TempTree tree;
    tree.Mode("", 0777);
    // Components of 199 characters, the last one cut to give the length;
    // made one below the other, since the whole path may be too long.
    std::string root;
    int parent = ::open(tree.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(parent, 0);
    std::string last;
    while (true) {
      last = length - root.size() > 200 ? std::string(199, 'd')
                                        : std::string(length - root.size(), 's');
      root += last;
      ASSERT_EQ(::mkdirat(parent, last.c_str(), 0755), 0);
      if (root.size() == length) break;
      root += "/";
      int next = ::openat(parent, last.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      ::close(parent);
      ASSERT_GE(next, 0);
      parent = next;
    }
    ASSERT_EQ(::fchmodat(parent, last.c_str(), mode, 0), 0);
    RunOptions options;
    options.args = {"root=" + root};
    options.asUnprivileged = true;
    RunResult r = RunBrindle(tree.path(), options);
    ASSERT_EQ(::fchmodat(parent, last.c_str(), 0755, 0), 0);
    ::close(parent);
    RemoveNested(tree);
    // Its entries cannot be listed, so nothing is counted.
    const std::string report = Lines(": Home Directory is " + root +
                                     "\n\n: Directories scanned: 1\n: === Brindle done.\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, ConsoleBanner() + report);
    EXPECT_EQ(r.log, LogBanner() + report);
  }
}

// Bytes that are not text: control bytes, NUL, bytes above 127, carriage
// returns without line feeds.
TEST(Content, AnyBytesAreCounted) {
  std::string everyByte;
  for (int b = 0; b < 256; ++b) everyByte.push_back(static_cast<char>(b));
  std::string high;
  for (int b = 128; b < 256; ++b) high.push_back(static_cast<char>(b));
  struct Case {
    const char* name;
    std::string bytes;
    const char* fields;
    const char* ratios;
  } cases[] = {
      {"NUL around and alone", std::string("\0\0x;\0\n\0\n", 8),
       "      2      1      0      1      1        2        1", "  0.000  0.500  1.000  1.000"},
      {"NUL inside", std::string("a\0\0b;\n", 6),
       "      1      1      0      0      1        5        4", "  0.000  0.000  1.000  4.000"},
      {"bytes 128 to 255", high + "\n", "      1      1      0      0      0      128      127",
       "  0.000  0.000  0.000 127.000"},
      {"every byte value", everyByte, "      2      1      0      1      1      223      222",
       "  0.000  0.500  1.000 222.000"},
      {"CR only", "a;\rb;\rc;\r", "      1      1      0      0      3        6        5",
       "  0.000  0.000  3.000  5.000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempTree tree;
    tree.Write("f.c", c.bytes);
    RunResult r = RunBrindle(tree.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, OneModuleConsole("f", c.fields));
    EXPECT_EQ(r.log, OneModuleLog("f", std::string(c.fields) + c.ratios));
  }
}

// Files too big for 32-bit counters, and one line of 210 MB made of markers:
// a 2.5 GiB sparse file is one line of NUL bytes between "x" and "y;".
TEST(Content, HugeFiles) {
  if (CurrentTarget().windows)
    GTEST_SKIP() << "gigabytes under the emulator; the counting is shared";
#ifdef BRINDLE_SANITIZED
  GTEST_SKIP() << "gigabytes take 15 s and more under the sanitizers; the release build runs this";
#endif
  struct Case {
    const char* name;
    int64_t size;  // 0: not sparse
    const char* fields;
    const char* ratios;
  } cases[] = {
      {"sparse", int64_t{5} << 29, "      1      1      0      0      1 2684354560 2684354559",
       "  0.000  0.000  1.000 2684354559.000"},
      {"one line", 0, "      1      0 69999999      1      0 210000000        1",
       "    Nan  1.000    Nan    Nan"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempTree tree;
    if (c.size > 0) {
      int fd = ::open(tree.At("f.c").c_str(), O_WRONLY | O_CREAT, 0644);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(::pwrite(fd, "x", 1, 0), 1);
      ASSERT_EQ(::pwrite(fd, "y;", 2, c.size - 2), 2);
      ::close(fd);
    } else {
      std::string line;
      line.reserve(210000000);
      for (int i = 0; i < 70000000; ++i) line += "*/x";
      tree.Write("f.c", line);
    }
    RunOptions options;
    options.timeoutSeconds = 120;
    RunResult r = RunBrindle(tree.path(), options);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, OneModuleConsole("f", c.fields));
    EXPECT_EQ(r.log, OneModuleLog("f", std::string(c.fields) + c.ratios));
  }
}

}  // namespace
}  // namespace brindle::e2e
