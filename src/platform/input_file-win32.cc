#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/input_file.h"
#include "platform/paths-win32.h"

namespace brindle {
namespace {

// `handle_` is the C library's descriptor: it opens the file, for its
// reasons in the words of every other message of the program, and the reads
// go through the system's handle beneath it.
HANDLE SystemHandle(intptr_t fd) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(static_cast<int>(fd)));
}

}  // namespace

InputFile::~InputFile() {
  if (handle_ != -1 && !standardInput_) _close(static_cast<int>(handle_));
}

bool InputFile::Open(const std::string& path, std::string& error) {
  standardInput_ = path == "-";
  const int fd = standardInput_ ? _fileno(stdin) : _open(path.c_str(), _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  handle_ = fd;
  return true;
}

bool InputFile::Read(char* data, size_t size, size_t& got, std::string& error) {
  // ReadFile gives what a pipe holds as soon as it holds anything, where the
  // C library's stream would wait for a whole block or the end.
  DWORD n = 0;
  const DWORD ask = static_cast<DWORD>(std::min(size, kMaxTransfer));
  if (ReadFile(SystemHandle(handle_), data, ask, &n, nullptr)) {
    got = n;
    return true;
  }
  got = 0;
  const DWORD code = GetLastError();
  // The writer of a pipe has closed its end: that is the end of the input.
  if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) return true;
  error = std::strerror(code == ERROR_ACCESS_DENIED ? EACCES : EIO);
  return false;
}

}  // namespace brindle
