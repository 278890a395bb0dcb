/*
 * Reads and writes whole files with the C library in binary mode, and uses the Windows API for the
 * temporary file and the final move. "-" stands for standard input or output. A target file is
 * replaced only after the new text has been written and closed without error, and on failure the
 * temporary file is deleted.
 */
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "map/files.h"

namespace brindle::map {
namespace {

std::string Reason() { return std::strerror(errno); }

// The text for GetLastError, for calls that do not report through errno. Trailing line ends and
// full stops are cut so that it fits into a longer message; without a system text it is "error "
// and the code.
std::string LastErrorText() {
  const DWORD code = GetLastError();
  char* text = nullptr;
  const DWORD n = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string reason = n > 0 ? std::string(text, n) : "error " + std::to_string(code);
  // The system allocated this buffer, and it must be released with LocalFree.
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
    // A short block means the end or an error; ferror below tells which.
    if (n < kBlock) break;
  }
  const bool ok = !std::ferror(file);
  // Taken before fclose, which may change errno.
  if (!ok) error = Reason();
  if (!standardInput) std::fclose(file);
  return ok;
}

bool WriteWholeFile(const std::string& path, std::string_view text, std::string& error) {
  if (path == "-") {
    _setmode(_fileno(stdout), _O_BINARY);
    if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0)
      return true;
    error = Reason();
    return false;
  }
  // The cut keeps the separator: "out\map.html" gives "out\", "C:map.html" gives "C:", and a bare
  // name the current directory.
  const size_t cut = path.find_last_of("\\/:");
  std::string dir = cut == std::string::npos ? "." : path.substr(0, cut + 1);
  char temp[MAX_PATH + 1];
  // With 0 as the number, Windows picks a free name and creates the file, so every failure after
  // this has a file to delete.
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
  // Closing writes out what is still buffered, so it can fail too, and it has to come before the
  // move.
  if (file && std::fclose(file) != 0 && ok) {
    error = Reason();
    ok = false;
  }
  // Without the flag the move would fail when the target already exists.
  if (ok && !MoveFileExA(temp, path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    error = LastErrorText();
    ok = false;
  }
  if (!ok) DeleteFileA(temp);
  return ok;
}

}  // namespace brindle::map
