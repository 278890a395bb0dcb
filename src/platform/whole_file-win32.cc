#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/paths-win32.h"
#include "platform/whole_file.h"

namespace brindle {
namespace {

std::string Reason() { return std::strerror(errno); }

std::string LastErrorText() {
  const DWORD code = GetLastError();
  char* text = nullptr;
  const DWORD n = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string reason = n > 0 ? std::string(text, n) : "error " + std::to_string(code);
  if (text) LocalFree(text);
  while (!reason.empty() &&
         (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.')) {
    reason.pop_back();
  }
  return reason;
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& text, std::string& error) {
  const bool standardInput = path == "-";
  // Binary, so that CR LF stays as written and a Ctrl-Z does not end the text.
  if (standardInput) _setmode(_fileno(stdin), _O_BINARY);
  FILE* file = standardInput ? stdin : std::fopen(path.c_str(), "rb");
  if (!file) {
    error = Reason();
    return false;
  }
  constexpr size_t kBlock = 1 << 16;
  for (;;) {
    const size_t used = text.size();
    text.resize(used + kBlock);
    const size_t n = std::fread(&text[used], 1, kBlock, file);
    text.resize(used + n);
    if (n < kBlock) break;
  }
  const bool ok = !std::ferror(file);
  if (!ok) error = Reason();
  if (!standardInput) std::fclose(file);
  return ok;
}

namespace {

std::string CodeText(int code) {
  if (code == kDiskFull) return std::strerror(ENOSPC);
  ::SetLastError(static_cast<DWORD>(code));
  return LastErrorText();
}

// The temporary file being written, for the console control handler that
// removes it when Ctrl+C or Ctrl+Break stops the program. The handler runs
// on a thread of its own; the file is open with delete sharing, so that it
// goes once the process ends.
char tempName[MAX_PATH + 1];
volatile LONG tempArmed = 0;

BOOL WINAPI RemoveTemp(DWORD) {
  if (InterlockedCompareExchange(&tempArmed, 0, 1) == 1) DeleteFileA(tempName);
  return FALSE;  // and then what the event did before: the end of the process
}

// The temporary file GetTempFileNameA makes, deleted again on every way out
// but its move into place, memory running out included; while armed, the
// console control handler deletes it too.
class TempFile {
 public:
  TempFile() = default;
  ~TempFile() {
    Disarm();
    if (made_) DeleteFileA(tempName);
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  // False, with GetLastError, when it cannot be made in `dir`.
  bool Make(const std::string& dir) {
    made_ = GetTempFileNameA(dir.c_str(), "bmp", 0, tempName) != 0;
    return made_;
  }
  void Arm() {
    InterlockedExchange(&tempArmed, 1);
    SetConsoleCtrlHandler(RemoveTemp, TRUE);
    armed_ = true;
  }
  // It has taken the target's place: nothing is left to delete.
  void Moved() { made_ = false; }
  // Whether the handler deleted it meanwhile.
  bool Disarm() {
    if (!armed_) return false;
    armed_ = false;
    const bool removed = InterlockedCompareExchange(&tempArmed, 0, 1) == 0;
    SetConsoleCtrlHandler(RemoveTemp, FALSE);
    if (removed) made_ = false;
    return removed;
  }

 private:
  bool made_ = false;
  bool armed_ = false;
};

// A new or regular file is replaced whole: the text goes to a new file
// beside it, which takes its place only once it is complete.
bool ReplaceFile(const std::string& path, std::string_view text, std::string& error) {
  const size_t cut = path.find_last_of("\\/:");
  std::string dir = cut == std::string::npos ? "." : path.substr(0, cut + 1);
  TempFile temp;
  if (!temp.Make(dir)) {
    error = LastErrorText();
    return false;
  }
  HANDLE file = CreateFileA(tempName, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                            TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = LastErrorText();
    return false;
  }
  temp.Arm();
  int failure = WriteAll(file, text.data(), text.size());
  if (!CloseHandle(file) && failure == 0) failure = LastError();
  if (failure == 0) {
    if (MoveFileExA(tempName, path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
      temp.Moved();
    } else {
      failure = LastError();
    }
  }
  const bool removed = temp.Disarm();
  if (failure == 0 && !removed) return true;
  error = CodeText(failure != 0 ? failure : ERROR_OPERATION_ABORTED);
  return false;
}

// The identity of an open file: its volume and its index there, the same
// whichever name or link reached it.
bool Identity(HANDLE handle, BY_HANDLE_FILE_INFORMATION& info) {
  return handle != INVALID_HANDLE_VALUE && handle != nullptr &&
         GetFileInformationByHandle(handle, &info) != 0;
}

bool SameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

// Whether the file open as `handle` is one of `inputs`, whose text would be
// lost; `error` then says which.
bool IsInput(HANDLE handle, const std::vector<WriteInput>& inputs, std::string& error) {
  BY_HANDLE_FILE_INFORMATION output{};
  if (!Identity(handle, output)) return false;
  for (const WriteInput& input : inputs) {
    const bool standardInput = input.Path == "-";
    HANDLE in = standardInput
                    ? GetStdHandle(STD_INPUT_HANDLE)
                    : CreateFileA(input.Path.c_str(), 0,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    BY_HANDLE_FILE_INFORMATION info{};
    const bool same = Identity(in, info) && SameFile(info, output);
    if (!standardInput && in != INVALID_HANDLE_VALUE) CloseHandle(in);
    if (same) {
      error =
          "it is the same file as " + std::string(standardInput ? "" : "the input ") + input.Shown;
      return true;
    }
  }
  return false;
}

// The file a path ends at once its links are followed, as a path the file
// functions take ("\\?\C:\x" becomes "C:\x").
std::string FinalPath(HANDLE handle, const std::string& path) {
  std::string final(MAX_PATH + 1, '\0');
  DWORD n = GetFinalPathNameByHandleA(handle, final.data(), static_cast<DWORD>(final.size()),
                                      FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (n >= final.size()) {
    final.resize(n + 1);
    n = GetFinalPathNameByHandleA(handle, final.data(), static_cast<DWORD>(final.size()),
                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  }
  if (n == 0 || n >= final.size()) return path;
  final.resize(n);
  if (final.compare(0, 8, "\\\\?\\UNC\\") == 0) return "\\" + final.substr(7);
  if (final.compare(0, 4, "\\\\?\\") == 0) return final.substr(4);
  return final;
}

// WriteWholeFile, below the handler that lets it unwind.
bool WriteToPath(const std::string& path, std::string_view text, std::string& error,
                 const std::vector<WriteInput>& inputs) {
  if (path == "-") {
    const int failure = WriteAll(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), text.size());
    if (failure == 0) return true;
    error = CodeText(failure);
    return false;
  }
  // What the name is now: a device or a pipe is written through, a file (at
  // the end of its links) replaced. Opening an existing file this way
  // changes nothing in it, and fails where writing it would (read-only,
  // held by another program).
  HANDLE handle = CreateFileA(path.c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      error = std::strerror(EISDIR);
      return false;
    }
    if (code == ERROR_FILE_NOT_FOUND) return ReplaceFile(path, text, error);
    error = CodeText(static_cast<int>(code));
    return false;
  }
  const DWORD type = GetFileType(handle);
  if (type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE) {
    int failure = WriteAll(handle, text.data(), text.size());
    if (!CloseHandle(handle) && failure == 0) failure = LastError();
    if (failure == 0) return true;
    error = CodeText(failure);
    return false;
  }
  if (IsInput(handle, inputs, error)) {
    CloseHandle(handle);
    return false;
  }
  const std::string target = FinalPath(handle, path);
  CloseHandle(handle);
  return ReplaceFile(target, text, error);
}

}  // namespace

bool WriteWholeFile(const std::string& path, std::string_view text, std::string& error,
                    const std::vector<WriteInput>& inputs) {
  // Caught here, so that memory running out unwinds through the temporary
  // file's guard even where no caller catches it, and then goes on.
  try {
    return WriteToPath(path, text, error, inputs);
  } catch (...) {
    throw;
  }
}

const char kTextLineEnd[] = "\r\n";

// Only "-": the names that reach standard output through links are POSIX's.
bool IsStandardOutput(const std::string& path) { return path == "-"; }

}  // namespace brindle
