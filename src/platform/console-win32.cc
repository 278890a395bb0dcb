// The process's face: its arguments and name, standard output and error, and
// the texts of the failure report.
#include <windows.h>

#include "platform/paths-win32.h"
#include "platform/platform.h"
#include "platform/windows_arguments.h"

namespace brindle {

namespace {

HANDLE StdHandle(DWORD which, FailSite site) {
  HANDLE handle = ::GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
    throw InOutError{ERROR_INVALID_HANDLE, site};
  }
  return handle;
}

}  // namespace

std::string ErrorText(int code) {
  switch (code) {
    case 2:
      return "File not found";
    case 3:
      return "Invalid filename";
    case 4:
      return "Too many open files";
    case 5:
      return "File access denied";
    case kReadBeyondEnd:
      return "Read beyond end of file";
    case kDiskFull:
      return "Disk full";
    default:
      return "I/O error " + std::to_string(code);
  }
}

bool IsOutOfHandles(int code) { return OutOfResources(code); }

void InitPlatform() {
  // A root on an empty drive must fail like any missing path, not stop the
  // run with a dialog box that nobody may be there to close.
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

std::vector<std::string> ProgramArguments(int, char**) {
  return SplitCommandLine(::GetCommandLineA());
}

std::string ProgramFileName(const char* argv0) {
  std::string name;
  for (DWORD size = MAX_PATH; size <= 32768; size *= 2) {
    name.assign(size, '\0');
    DWORD length = ::GetModuleFileNameA(nullptr, &name[0], size);
    if (length == 0) {
      name.clear();
      break;
    }
    if (length < size) {
      name.resize(length);
      break;
    }
  }
  if (name.empty()) name = argv0 && *argv0 ? argv0 : "brindle.exe";
  size_t cut = name.find_last_of("\\/:");
  if (cut != std::string::npos) name.erase(0, cut + 1);
  return name;
}

bool StdoutIsTerminal() {
  HANDLE handle = ::GetStdHandle(STD_OUTPUT_HANDLE);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         ::GetFileType(handle) == FILE_TYPE_CHAR;
}

void WriteStdout(const char* data, size_t size) {
  WriteAllOrThrow(StdHandle(STD_OUTPUT_HANDLE, FailSite::ConsoleWrite), data, size,
                  FailSite::ConsoleWrite);
}

void WriteStderr(const char* data, size_t size) {
  try {
    WriteAllOrThrow(StdHandle(STD_ERROR_HANDLE, FailSite::ConsoleWrite), data, size,
                    FailSite::ConsoleWrite);
  } catch (const InOutError&) {
    // Nowhere left to report to.
  }
}

}  // namespace brindle
