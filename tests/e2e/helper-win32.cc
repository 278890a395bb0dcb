// What the Windows end-to-end cases need from a second Windows program:
//
//   brindle_winhelper attrib PATH HEX        set the file attributes of PATH
//   brindle_winhelper hold PATH PROGRAM      run PROGRAM while PATH is held
//                                            open with no sharing
//   brindle_winhelper launch PROGRAM FILE    run PROGRAM with the bytes of
//                                            FILE as its raw command line
//
// PROGRAM inherits the standard handles; its exit status is the helper's.
// Exit status 99 when the helper itself fails, 77 when attributes are not kept.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

int Fail(const char* what) {
  std::fprintf(stderr, "brindle_winhelper: %s failed: error %lu\n", what, ::GetLastError());
  return 99;
}

// Exit status 77 when the file system does not keep the attributes (Wine
// stores them in extended attributes, which not every file system has).
int Attrib(const char* path, const char* hex) {
  DWORD attributes = static_cast<DWORD>(std::strtoul(hex, nullptr, 16));
  if (!::SetFileAttributesA(path, attributes)) return Fail("SetFileAttributesA");
  DWORD kept = ::GetFileAttributesA(path);
  return kept != INVALID_FILE_ATTRIBUTES && (kept & attributes) == attributes ? 0 : 77;
}

int Run(const char* program, std::string commandLine) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  if (!::CreateProcessA(program, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process)) {
    return Fail("CreateProcessA");
  }
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 99;
  ::GetExitCodeProcess(process.hProcess, &status);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return static_cast<int>(status);
}

int Hold(const char* path, const char* program) {
  HANDLE file = ::CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Fail("CreateFileA");
  int status = Run(program, "brindle.exe");
  ::CloseHandle(file);
  return status;
}

int Launch(const char* program, const char* file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return Fail("reading the command line");
  std::ostringstream text;
  text << in.rdbuf();
  return Run(program, text.str());
}

}  // namespace

int main(int argc, char** argv) {
  std::string command = argc > 1 ? argv[1] : "";
  if (argc == 4 && command == "attrib") return Attrib(argv[2], argv[3]);
  if (argc == 4 && command == "hold") return Hold(argv[2], argv[3]);
  if (argc == 4 && command == "launch") return Launch(argv[2], argv[3]);
  std::fprintf(stderr, "usage: brindle_winhelper attrib|hold|launch ARG ARG\n");
  return 99;
}
