#include "platform/platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/names-posix.h"

namespace brindle {

// errno values are positive; this one cannot collide with any of them.
const int kReadBeyondEnd = -100;
const char kPathSeparator = '/';

namespace {

// A path of PATH_MAX bytes or more cannot be handed to open() in one piece:
// such a path is opened directory by directory, each step well below the
// limit, so files deep in a tree are counted like any other.
constexpr size_t kPathStep = 2048;

// The directory listed last, held open: the walk opens its files and its
// sub-directories next, and opening those by name relative to it keeps the
// work per open constant, where a whole path is resolved again from the
// start and a deep tree would cost time quadratic in its depth.
struct Anchor {
  std::string path;
  int fd = -1;
};

Anchor& LastDirectory() {
  static Anchor anchor;
  return anchor;
}

void SetLastDirectory(const std::string& path, int fd) {
  Anchor& anchor = LastDirectory();
  if (anchor.fd >= 0) ::close(anchor.fd);
  anchor.fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  anchor.path = path;
}

// The part of `path` below the directory listed last, or nullptr.
const char* BelowLastDirectory(const std::string& path) {
  const Anchor& anchor = LastDirectory();
  size_t n = anchor.path.size();
  if (anchor.fd < 0 || path.size() <= n + 1 || path.compare(0, n, anchor.path) != 0 ||
      path[n] != '/' || path.find('/', n + 1) != std::string::npos) {
    return nullptr;
  }
  return path.c_str() + n + 1;
}

int OpenLongPath(const std::string& path, int flags) {
  if (const char* name = BelowLastDirectory(path)) {
    return ::openat(LastDirectory().fd, name, flags | O_CLOEXEC);
  }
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

struct Entry {
  std::string name;
  bool isFile;       // a regular file, also through a symbolic link
  bool isDirectory;  // a directory itself, not a link to one
};

// The entries of the directory listed last. The walk lists one directory
// once per pattern and once for its sub-directories; reading it once saves
// the repeated passes.
struct ListingCache {
  std::string dir;
  bool valid = false;
  std::vector<Entry> entries;
};

ListingCache& Cache() {
  static ListingCache cache;
  return cache;
}

const std::vector<Entry>& ListDirectory(const std::string& dir) {
  ListingCache& cache = Cache();
  if (cache.valid && cache.dir == dir) return cache.entries;
  cache.valid = true;
  cache.dir = dir;
  cache.entries.clear();
  int fd = OpenLongPath(dir, O_RDONLY | O_DIRECTORY);
  if (fd < 0) return cache.entries;
  SetLastDirectory(dir, fd);
  DIR* stream = ::fdopendir(fd);
  if (!stream) {
    ::close(fd);
    return cache.entries;
  }
  while (dirent* d = ::readdir(stream)) {
    if (d->d_name[0] == '.' && (d->d_name[1] == 0 ||
                                (d->d_name[1] == '.' && d->d_name[2] == 0))) {
      continue;
    }
    Entry entry{d->d_name, false, false};
    unsigned char type = d->d_type;
    struct stat st;
    if (type == DT_UNKNOWN) {
      if (::fstatat(fd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      type = S_ISLNK(st.st_mode) ? DT_LNK
             : S_ISREG(st.st_mode) ? DT_REG
             : S_ISDIR(st.st_mode) ? DT_DIR
                                   : DT_UNKNOWN;
    }
    if (type == DT_REG) {
      entry.isFile = true;
    } else if (type == DT_DIR) {
      entry.isDirectory = true;
    } else if (type == DT_LNK) {
      entry.isFile = ::fstatat(fd, d->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
    }
    if (entry.isFile || entry.isDirectory) cache.entries.push_back(std::move(entry));
  }
  ::closedir(stream);
  return cache.entries;
}

// Writes all of `data`. On failure `*done` tells how much went out before it.
void WriteAll(int fd, const char* data, size_t size, FailSite site,
              size_t* done = nullptr) {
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

}  // namespace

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
      return "Disk full";
    case kReadBeyondEnd:
      return "Read beyond end of file";
    default:
      return "I/O error " + std::to_string(code);
  }
}

bool IsLabelDelimiter(char c) { return c == '/'; }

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
  WriteAll(STDOUT_FILENO, data, size, FailSite::ConsoleWrite);
}

void WriteStderr(const char* data, size_t size) {
  try {
    WriteAll(STDERR_FILENO, data, size, FailSite::ConsoleWrite);
  } catch (const InOutError&) {
    // Nowhere left to report to.
  }
}

namespace {

// Log text is gathered up to this size and then written in one call.
constexpr size_t kLogBuffer = 64 * 1024;

// The open log, for the interrupt handler: set while a log is open.
char* interruptBuffer = nullptr;
volatile std::sig_atomic_t* interruptUsed = nullptr;
volatile std::sig_atomic_t interruptFd = -1;

constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Hands the gathered log text to the system, then ends the process by the
// same signal. Flush blocks these signals while it writes, so the handler
// never writes text twice.
void OnInterrupt(int signal) {
  if (interruptFd >= 0 && interruptUsed != nullptr) {
    const char* data = interruptBuffer;
    size_t size = static_cast<size_t>(*interruptUsed);
    while (size > 0) {
      ssize_t n = ::write(interruptFd, data, size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      data += n;
      size -= static_cast<size_t>(n);
    }
  }
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

void CatchInterrupts() {
  for (int signal : kInterrupts) {
    struct sigaction old {};
    ::sigaction(signal, nullptr, &old);
    // A signal the caller chose to ignore (nohup) stays ignored.
    if (old.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    for (int other : kInterrupts) sigaddset(&action.sa_mask, other);
    ::sigaction(signal, &action, nullptr);
  }
}

// Keeps the interrupt handler out while the log is written.
class InterruptsHeld {
 public:
  InterruptsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int signal : kInterrupts) sigaddset(&held, signal);
    ::sigprocmask(SIG_BLOCK, &held, &saved_);
  }
  ~InterruptsHeld() { ::sigprocmask(SIG_SETMASK, &saved_, nullptr); }
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;

 private:
  sigset_t saved_;
};

// Writes text that ends in whole lines. A full disk can take part of it:
// the log is cut back to its last complete line, so it never ends in part
// of one.
void WriteLines(int fd, const char* data, size_t size) {
  size_t done = 0;
  try {
    WriteAll(fd, data, size, FailSite::LogWrite, &done);
  } catch (const InOutError&) {
    const char* lastEnd = nullptr;
    for (const char* p = data + done; p > data; --p) {
      if (p[-1] == '\n') {
        lastEnd = p;
        break;
      }
    }
    const size_t cut = done - (lastEnd ? static_cast<size_t>(lastEnd - data) : 0);
    off_t end = ::lseek(fd, 0, SEEK_CUR);
    if (cut > 0 && end >= static_cast<off_t>(cut)) {
      if (::ftruncate(fd, end - static_cast<off_t>(cut)) == 0) {
        ::lseek(fd, end - static_cast<off_t>(cut), SEEK_SET);
      }
    }
    throw;
  }
}

}  // namespace

LogFile::~LogFile() {
  if (interruptUsed == &used_) {
    interruptFd = -1;
    interruptUsed = nullptr;
  }
  if (handle_ != kNoHandle) {
    // Left open by an unexpected end: keep what was written, as far as
    // the disk takes it.
    try {
      Flush();
    } catch (const InOutError&) {
    }
    ::close(static_cast<int>(handle_));
  }
  delete[] buffer_;
}

void LogFile::Create(const char* name) {
  int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throw InOutError{errno, FailSite::LogCreate};
  if (fd <= STDERR_FILENO) {
    // Started with standard output (or error) closed, the log got its
    // number, and console text would land in the log: keep the log above
    // them so the console's writes fail as they should.
    int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    int saved = errno;
    ::close(fd);
    if (moved < 0) throw InOutError{saved, FailSite::LogCreate};
    fd = moved;
  }
  handle_ = fd;
  if (buffer_ == nullptr) buffer_ = new char[kLogBuffer];
  used_ = 0;
  interruptBuffer = buffer_;
  interruptUsed = &used_;
  interruptFd = fd;
  CatchInterrupts();
}

void LogFile::Write(const char* data, size_t size) {
  if (handle_ == kNoHandle) throw InOutError{EBADF, FailSite::LogWrite};
  const size_t used = static_cast<size_t>(used_);
  if (size > kLogBuffer - used) {
    Flush();
    if (size >= kLogBuffer) {
      InterruptsHeld held;
      WriteLines(static_cast<int>(handle_), data, size);
      return;
    }
  }
  const size_t at = static_cast<size_t>(used_);
  std::memcpy(buffer_ + at, data, size);
  // The handler may read the size at any moment: the bytes come first.
  std::atomic_signal_fence(std::memory_order_release);
  used_ = static_cast<std::sig_atomic_t>(at + size);
}

void LogFile::Flush() {
  if (handle_ == kNoHandle || used_ == 0) return;
  InterruptsHeld held;
  const size_t size = static_cast<size_t>(used_);
  used_ = 0;
  WriteLines(static_cast<int>(handle_), buffer_, size);
}

void LogFile::Close() {
  if (handle_ == kNoHandle) return;
  try {
    Flush();
  } catch (const InOutError&) {
    interruptFd = -1;
    ::close(static_cast<int>(handle_));
    handle_ = kNoHandle;
    throw;
  }
  interruptFd = -1;
  int fd = static_cast<int>(handle_);
  handle_ = kNoHandle;
  if (::close(fd) != 0 && errno != EINTR) throw InOutError{errno, FailSite::LogClose};
}

SourceFile::~SourceFile() { Close(); }

void SourceFile::Open(const std::string& path) {
  Close();
  // Non-blocking, so a name that has become a pipe since it was listed cannot
  // stall the run; a regular file reads the same either way.
  int fd = OpenLongPath(path, O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) throw InOutError{errno, FailSite::SourceOpen};
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    int saved = errno;
    ::close(fd);
    throw InOutError{saved, FailSite::SourceOpen};
  }
  handle_ = fd;
  // Only a regular file has bytes to count; anything else reads as empty.
  size_ = S_ISREG(st.st_mode) ? static_cast<int64_t>(st.st_size) : 0;
}

size_t SourceFile::Read(char* buffer, size_t size) {
  for (;;) {
    ssize_t n = ::read(static_cast<int>(handle_), buffer, size);
    if (n >= 0) return static_cast<size_t>(n);
    if (errno != EINTR) throw InOutError{errno, FailSite::SourceRead};
  }
}

void SourceFile::Close() {
  if (handle_ != kNoHandle) ::close(static_cast<int>(handle_));
  handle_ = kNoHandle;
  size_ = 0;
}

std::vector<std::string> ListFiles(const std::string& dir, const std::string& pattern) {
  std::vector<std::string> names;
  for (const Entry& entry : ListDirectory(dir)) {
    if (entry.isFile && MatchWildcard(entry.name, pattern)) names.push_back(entry.name);
  }
  return names;
}

std::vector<std::string> ListSubdirectories(const std::string& dir) {
  std::vector<std::string> names;
  for (const Entry& entry : ListDirectory(dir)) {
    if (entry.isDirectory && entry.name.find('.') == std::string::npos) {
      names.push_back(entry.name);
    }
  }
  // The order of readdir differs from machine to machine; the report must not.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return CollateNames(a, b) < 0;
  });
  return names;
}

bool IsDirectory(const std::string& path) {
  if (path.empty()) return false;
  // O_PATH asks for no read permission: a directory that may be searched
  // but not read is a directory still, at any length of its path.
  int fd = OpenLongPath(path, O_PATH | O_DIRECTORY);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

int CompareNames(const std::string& a, const std::string& b) { return CollateNames(a, b); }

}  // namespace brindle
