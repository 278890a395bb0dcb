/*
 * Starts a program in a child process with chosen descriptors, rights, limits and environment,
 * waits for it up to a deadline, and collects its exit status and output. The target description
 * is one shared object that the run, the companion lookup and the text expansion all read at call
 * time, so it must be filled in before any of them is used. Expected texts go through the same
 * newline and separator expansion, which lets them be compared with captured bytes.
 */
#include "e2e/harness.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/report_text.h"

namespace brindle::e2e {
namespace fs = std::filesystem;

Target& CurrentTarget() {
  static Target target;
  return target;
}

namespace {

// An empty file yields "", so a caller can tell it from one that cannot be opened.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<none>";
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

bool RunningAsRoot() { return ::geteuid() == 0; }

int Protection(const std::string& name) {
  std::ifstream in("/proc/sys/fs/" + name);
  int value = 0;
  return (in >> value) ? value : 0;
}

int EmptyInput() {
  int ends[2];
  if (::pipe(ends) != 0) return -1;
  ::close(ends[1]);
  return ends[0];
}

// Without a slash in the path, rfind gives npos, and adding 1 wraps to 0, so the directory part is
// empty and the bare name remains.
std::string CompanionProgram(const std::string& name) {
  const Target& target = CurrentTarget();
  return target.program.substr(0, target.program.rfind('/') + 1) + name +
         (target.windows ? ".exe" : "");
}

RunResult RunBrindle(const std::string& cwd, const RunOptions& options) {
  const Target& target = CurrentTarget();
  TempTree capture;
  std::string outPath = options.stdoutPath.empty() ? capture.At("stdout") : options.stdoutPath;
  std::string errPath = capture.At("stderr");
  if (options.asUnprivileged) {
    capture.Mode("", 0777);
  }

  std::vector<std::string> argv;
  if (!target.emulator.empty() && !options.native) argv.push_back(target.emulator);
  argv.push_back(options.program.empty() ? target.program : options.program);
  argv.insert(argv.end(), options.args.begin(), options.args.end());
  // These pointers refer to the strings in argv, which must not change or go away before execv.
  std::vector<char*> cargv;
  for (std::string& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);

  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::setpgid(0, 0);
    // Files are opened before chdir, so relative redirect paths resolve against the suite's
    // directory, while a relative program path resolves against cwd.
    int out = options.stdoutFd >= 0 ? options.stdoutFd
                                    : ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    int err = options.stderrFd >= 0 ? options.stderrFd
                                    : ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    int in = options.stdinPath.empty() ? EmptyInput() : ::open(options.stdinPath.c_str(), O_RDONLY);
    if (out < 0 || err < 0 || in < 0 || ::chdir(cwd.c_str()) != 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    // The group goes first, because setgid would be refused once setuid has given up root.
    if (options.asUnprivileged && ::geteuid() == 0) {
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(126);
    }
    if (options.inheritedFiles > 0 || options.openFileLimit > 0) {
      // Exactly the standard three and the ones asked for: none of the
      // suite's own descriptors leak into a run that counts them.
      const long most = ::sysconf(_SC_OPEN_MAX);
      for (long fd = 3; fd < (most > 0 ? most : 1024); ++fd) ::close(static_cast<int>(fd));
    }
    // dup takes the lowest free number, so with 3 and up closed, a count of 2 yields descriptors 3
    // and 4.
    for (int i = 0; i < options.inheritedFiles; ++i) {
      if (::dup(1) < 0) ::_exit(126);
    }
    // Lowered only after the duplicates exist, since the limit stops new descriptors but leaves
    // open ones alone.
    if (options.openFileLimit > 0) {
      struct rlimit files {};
      ::getrlimit(RLIMIT_NOFILE, &files);
      files.rlim_cur = static_cast<rlim_t>(options.openFileLimit);
      if (::setrlimit(RLIMIT_NOFILE, &files) != 0) ::_exit(126);
    }
    for (const auto& [name, value] : options.environment) {
      if (::setenv(name.c_str(), value.c_str(), 1) != 0) ::_exit(126);
    }
    ::execv(cargv[0], cargv.data());
    ::_exit(127);
  }

  RunResult result;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds);
  int status = 0;
  for (;;) {
    pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    // The negative pid signals the whole process group the child set up, so descendants still in
    // it die too; the blocking wait then reaps the child.
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(-pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      result.timedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // An exit code of 3 stays 3, while death by SIGKILL (9) gives 137.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (options.stdoutPath.empty() && options.stdoutFd < 0) result.out = ReadFile(outPath);
  if (options.stderrFd < 0) result.err = ReadFile(errPath);
  result.log = ReadFile(cwd + "/brindle.log");
  return result;
}

RunResult RunBrindle(const std::string& cwd, const std::vector<std::string>& args) {
  RunOptions options;
  options.args = args;
  return RunBrindle(cwd, options);
}

std::string Lines(const std::string& text) {
  const char separator = CurrentTarget().separator;
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      // A "\r\n" already in the input would become "\r\r\n", so texts passed in use plain "\n".
      out += "\r\n";
    } else if (text.compare(i, 3, "{/}") == 0) {
      out += separator;
      // Together with the loop's own increment, this skips all three characters of the marker.
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string ConsoleBanner() { return "\r\n" + LogBanner(); }

std::string LogBanner() { return Lines(report::kBanner); }

}  // namespace brindle::e2e
