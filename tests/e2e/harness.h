// Runs the built program on real files in a temporary directory and hands
// back everything it wrote, byte for byte.
#ifndef BRINDLE_TESTS_E2E_HARNESS_H_
#define BRINDLE_TESTS_E2E_HARNESS_H_

#include <string>
#include <utility>
#include <vector>

#include "support/temp_tree.h"

// A build with AddressSanitizer, which reserves more address space than a
// limit on memory leaves a program.
#ifndef BRINDLE_SANITIZED
#if defined(__SANITIZE_ADDRESS__)
#define BRINDLE_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BRINDLE_SANITIZED 1
#endif
#endif
#endif

namespace brindle::e2e {

// The program under test, set from the environment by main():
// BRINDLE_BIN (the program) and, for the Windows build, BRINDLE_EMULATOR
// (the program that runs it, e.g. wine64).
struct Target {
  std::string program;
  std::string emulator;
  bool windows = false;
  char separator = '/';
  std::string programName = "brindle";
};
Target& CurrentTarget();

using test::TempTree;

struct RunOptions {
  std::vector<std::string> args;
  int timeoutSeconds = 60;
  // Standard output goes to this path instead of being captured.
  std::string stdoutPath;
  // Or to this descriptor of the suite's (a pipe's end it set up), as it is.
  int stdoutFd = -1;
  // Standard error to this descriptor of the suite's instead of being captured.
  int stderrFd = -1;
  // Drop root's rights before running, so permissions bind as for a user.
  bool asUnprivileged = false;
  // Runs this program (through the same emulator) in place of the one under
  // test, for a launcher that starts the program itself.
  std::string program;
  // Runs `program` directly, without the emulator: a native program reading
  // what the Windows one wrote.
  bool native = false;
  // Standard input comes from this file instead of an empty pipe.
  std::string stdinPath;
  // Variables set for the run, on top of the suite's own environment.
  std::vector<std::pair<std::string, std::string>> environment;
  // Descriptors the program is started with beyond the standard three, as
  // a shell or build tool may pass them on, and the limit on open files
  // (0: as the suite runs). Either one set, the program holds no other.
  int inheritedFiles = 0;
  int openFileLimit = 0;
};

struct RunResult {
  std::string out;  // standard output
  std::string err;  // standard error
  std::string log;  // brindle.log after the run ("<none>" when missing)
  int status = -1;  // exit status, or 128 + signal
  bool timedOut = false;
};

// Runs the program with `cwd` as its working directory.
RunResult RunBrindle(const std::string& cwd, const RunOptions& options = {});
RunResult RunBrindle(const std::string& cwd, const std::vector<std::string>& args);

// Turns "\n" into "\r\n" and "{/}" into the target's separator, so the
// expectations read as the user sees them.
std::string Lines(const std::string& text);

// What every run writes first: the console's empty line and the banner.
std::string ConsoleBanner();
std::string LogBanner();

bool RunningAsRoot();

// The kernel's setting fs.NAME (protected_symlinks, ...), 0 where it has none.
int Protection(const std::string& name);

// The read end of a pipe with no writer: standard input that is at its end
// at once, without opening the system's null device. -1 when no pipe can be made.
int EmptyInput();

// A companion program of the build under test ("brindle-map",
// "brindle-diff"), beside its brindle: the native one, or that of the build
// the emulator runs (with ".exe" for Windows).
std::string CompanionProgram(const std::string& name);

}  // namespace brindle::e2e

#endif  // BRINDLE_TESTS_E2E_HARNESS_H_
