#include "platform/descriptors-posix.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace brindle {

namespace {

// A path of PATH_MAX bytes or more cannot be handed to open() in one piece:
// such a path is opened directory by directory, each step well below the
// limit, so files deep in a tree are counted like any other.
constexpr size_t kPathStep = 2048;

}  // namespace

int OpenLongPath(const std::string& path, int flags) {
  if (path.size() < kPathStep) return ::open(path.c_str(), flags | O_CLOEXEC);
  int dirfd = AT_FDCWD;
  size_t start = 0;
  while (path.size() - start >= kPathStep) {
    size_t cut = path.rfind('/', start + kPathStep - 1);
    if (cut == std::string::npos || cut < start) {
      if (dirfd != AT_FDCWD) ::close(dirfd);
      errno = ENAMETOOLONG;
      return -1;
    }
    std::string step = path.substr(start, cut + 1 - start);
    int next = ::openat(dirfd, step.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int saved = errno;
    if (dirfd != AT_FDCWD) ::close(dirfd);
    if (next < 0) {
      errno = saved;
      return -1;
    }
    dirfd = next;
    start = cut + 1;
  }
  std::string rest = path.substr(start);
  if (rest.empty()) rest = ".";
  int fd = ::openat(dirfd, rest.c_str(), flags | O_CLOEXEC);
  int saved = errno;
  if (dirfd != AT_FDCWD) ::close(dirfd);
  errno = saved;
  return fd;
}

void WriteAll(int fd, const char* data, size_t size, FailSite site, size_t* done) {
  size_t written = 0;
  while (written < size) {
    ssize_t n = ::write(fd, data + written, size - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Standard output may come non-blocking from whoever started us: a
      // full pipe is a slow reader, not a failure, so wait until it drains.
      pollfd ready{fd, POLLOUT, 0};
      if (::poll(&ready, 1, -1) >= 0 || errno == EINTR) continue;
    }
    if (n <= 0) {
      if (done) *done = written;
      throw InOutError{n < 0 ? errno : EIO, site};
    }
    written += static_cast<size_t>(n);
  }
}

}  // namespace brindle
