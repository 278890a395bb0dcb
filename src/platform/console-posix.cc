// The process's face: its arguments and name, standard output and error, and
// the texts of the failure report.
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform/descriptors-posix.h"
#include "platform/platform.h"

namespace brindle {

std::string ErrorText(int code) {
  switch (code) {
    case ENOENT:
      return "File not found";
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return "Invalid filename";
    case EMFILE:
    case ENFILE:
      return "Too many open files";
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
      return "File access denied";
    case ENOSPC:
    case EDQUOT:
    case kDiskFull:
      return "Disk full";
    case kReadBeyondEnd:
      return "Read beyond end of file";
    default:
      return "I/O error " + std::to_string(code);
  }
}

void InitPlatform() {
  // A closed pipe must be a failed write, reported, not a silent death.
  ::signal(SIGPIPE, SIG_IGN);
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  return arguments;
}

std::string ProgramFileName(const char* argv0) {
  std::string name = argv0 && *argv0 ? argv0 : "brindle";
  size_t slash = name.rfind('/');
  if (slash != std::string::npos) name.erase(0, slash + 1);
  return name;
}

bool StdoutIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

void WriteStdout(const char* data, size_t size) {
  WriteAllOrThrow(STDOUT_FILENO, data, size, FailSite::ConsoleWrite);
}

void WriteStderr(const char* data, size_t size) {
  try {
    WriteAllOrThrow(STDERR_FILENO, data, size, FailSite::ConsoleWrite);
  } catch (const InOutError&) {
    // Nowhere left to report to.
  }
}

bool IsOutOfHandles(int code) { return OutOfResources(code); }

}  // namespace brindle
