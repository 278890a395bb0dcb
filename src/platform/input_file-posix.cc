/*
 * Reads a file or standard input through one descriptor: Open stores it, each Read passes on what
 * a single successful read(2) gives, and the destructor closes it unless it is standard input's.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/input_file.h"

namespace brindle {

InputFile::~InputFile() {
  if (handle_ >= 0 && !standardInput_) ::close(static_cast<int>(handle_));
}

bool InputFile::Open(const std::string& path, std::string& error) {
  standardInput_ = path == "-";
  const int fd = standardInput_ ? 0 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  // Stored before the directory check, so that the destructor also closes a directory that open(2)
  // accepted but is refused below.
  handle_ = fd;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    error = std::strerror(EISDIR);
    return false;
  }
  return true;
}

bool InputFile::Read(char* data, size_t size, size_t& got, std::string& error) {
  for (;;) {
    const ssize_t n = ::read(static_cast<int>(handle_), data, size);
    if (n >= 0) {
      got = static_cast<size_t>(n);
      return true;
    }
    // A signal arrived before any byte was transferred, so asking again loses nothing.
    if (errno == EINTR) continue;
    error = std::strerror(errno);
    return false;
  }
}

}  // namespace brindle
