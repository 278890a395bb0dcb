#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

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

// A new or regular file is replaced whole: the text goes to a new file
// beside it, which takes its place only once it is complete.
bool ReplaceFile(const std::string& path, std::string_view text, std::string& error) {
  const size_t cut = path.find_last_of("\\/:");
  std::string dir = cut == std::string::npos ? "." : path.substr(0, cut + 1);
  char temp[MAX_PATH + 1];
  if (GetTempFileNameA(dir.c_str(), "bmp", 0, temp) == 0) {
    error = LastErrorText();
    return false;
  }
  FILE* file = std::fopen(temp, "wb");
  bool ok = file != nullptr;
  if (!ok) error = Reason();
  if (ok && std::fwrite(text.data(), 1, text.size(), file) != text.size()) {
    error = Reason();
    ok = false;
  }
  if (file && std::fclose(file) != 0 && ok) {
    error = Reason();
    ok = false;
  }
  if (ok && !MoveFileExA(temp, path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    error = LastErrorText();
    ok = false;
  }
  if (!ok) DeleteFileA(temp);
  return ok;
}

bool WriteHandle(HANDLE handle, std::string_view text, std::string& error) {
  while (!text.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(text.size(), 1 << 20));
    DWORD written = 0;
    if (!WriteFile(handle, text.data(), chunk, &written, nullptr)) {
      error = LastErrorText();
      return false;
    }
    text.remove_prefix(written);
  }
  return true;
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

}  // namespace

bool WriteWholeFile(const std::string& path, std::string_view text, std::string& error) {
  if (path == "-") {
    _setmode(_fileno(stdout), _O_BINARY);
    if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0)
      return true;
    error = Reason();
    return false;
  }
  // What the name is now: a device or a pipe is written through, a file (at
  // the end of its links) replaced. Opening an existing file this way
  // changes nothing in it.
  HANDLE handle = CreateFileA(path.c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle != INVALID_HANDLE_VALUE) {
    const DWORD type = GetFileType(handle);
    if (type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE) {
      bool ok = WriteHandle(handle, text, error);
      if (!CloseHandle(handle) && ok) {
        error = LastErrorText();
        ok = false;
      }
      return ok;
    }
    const std::string target = FinalPath(handle, path);
    CloseHandle(handle);
    return ReplaceFile(target, text, error);
  }
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    error = std::strerror(EISDIR);
    return false;
  }
  return ReplaceFile(path, text, error);
}

// Only "-": the names that reach standard output through links are POSIX's.
bool IsStandardOutput(const std::string& path) { return path == "-"; }

}  // namespace brindle
