#include "platform/descriptors-posix.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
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

int WriteAll(int fd, const char* data, size_t size, size_t* done) {
  size_t written = 0;
  int failure = 0;
  while (written < size) {
    const ssize_t n = ::write(fd, data + written, size - written);
    if (n > 0) {
      written += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A slow reader, not a failure: wait until the pipe drains.
      pollfd ready{fd, POLLOUT, 0};
      if (::poll(&ready, 1, -1) >= 0 || errno == EINTR) continue;
    }
    // A write that takes nothing of a non-empty buffer would be tried
    // forever.
    failure = n < 0 ? errno : EIO;
    break;
  }
  if (done) *done = written;
  return failure;
}

void WriteAllOrThrow(int fd, const char* data, size_t size, FailSite site, size_t* done) {
  if (const int failure = WriteAll(fd, data, size, done)) throw InOutError{failure, site};
}

void CatchInterrupts(void (*handler)(int), struct sigaction* previous) {
  for (size_t i = 0; i < kInterruptCount; ++i) {
    struct sigaction old {};
    ::sigaction(kInterrupts[i], nullptr, &old);
    if (previous) previous[i] = old;
    if (old.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    for (int other : kInterrupts) sigaddset(&action.sa_mask, other);
    ::sigaction(kInterrupts[i], &action, nullptr);
  }
}

InterruptsHeld::InterruptsHeld() {
  sigset_t held;
  sigemptyset(&held);
  for (int signal : kInterrupts) sigaddset(&held, signal);
  ::sigprocmask(SIG_BLOCK, &held, &saved_);
}

InterruptsHeld::~InterruptsHeld() { ::sigprocmask(SIG_SETMASK, &saved_, nullptr); }

}  // namespace brindle
