#include "platform/platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>

#include "platform/names-posix.h"

namespace brindle {

const char kPathSeparator = '/';

namespace {

// A path of PATH_MAX bytes or more cannot be handed to open() in one piece:
// such a path is opened directory by directory, each step well below the
// limit, so files deep in a tree are counted like any other.
constexpr size_t kPathStep = 2048;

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

struct Entry {
  std::string name;
  bool isFile;       // a regular file, also through a symbolic link
  bool isDirectory;  // a directory itself, not a link to one
};

// The entries of an open directory worth keeping: its files and its
// sub-directories. The walk lists a directory once per pattern and once for
// its sub-directories; it is read once and the list kept.
std::vector<Entry> ReadEntries(int fd) {
  std::vector<Entry> entries;
  // The stream takes its own descriptor, so closing it leaves `fd` open.
  int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (own < 0) return entries;
  DIR* stream = ::fdopendir(own);
  if (!stream) {
    ::close(own);
    return entries;
  }
  // The duplicate shares its offset with `fd`: start from the beginning.
  ::rewinddir(stream);
  while (dirent* d = ::readdir(stream)) {
    if (d->d_name[0] == '.' && (d->d_name[1] == 0 || (d->d_name[1] == '.' && d->d_name[2] == 0))) {
      continue;
    }
    Entry entry{d->d_name, false, false};
    unsigned char type = d->d_type;
    struct stat st;
    if (type == DT_UNKNOWN) {
      if (::fstatat(fd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      type = S_ISLNK(st.st_mode)   ? DT_LNK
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
    if (entry.isFile || entry.isDirectory) entries.push_back(std::move(entry));
  }
  ::closedir(stream);
  return entries;
}

// Writes all of `data`. On failure `*done` tells how much went out before it.
void WriteAll(int fd, const char* data, size_t size, FailSite site, size_t* done = nullptr) {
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
    case kDiskFull:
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
constexpr size_t kLogBuffer = size_t{64} * 1024;

// The log's text gathered in memory. The interrupt handler reads it at any
// moment, so its size is stored only after the bytes are in place.
struct GatheredText {
  char bytes[kLogBuffer];
  volatile std::sig_atomic_t used = 0;
};

// The open log, for the interrupt handler: set while a log is open.
GatheredText* interruptText = nullptr;
volatile std::sig_atomic_t interruptFd = -1;

constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Hands the gathered log text to the system, then ends the process by the
// same signal. Flush blocks these signals while it writes, so the handler
// never writes text twice.
void OnInterrupt(int signal) {
  if (interruptFd >= 0 && interruptText != nullptr) {
    const char* data = interruptText->bytes;
    size_t size = static_cast<size_t>(interruptText->used);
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

struct LogFile::Gathered : GatheredText {};

LogFile::LogFile() = default;

LogFile::~LogFile() {
  if (gathered_ && interruptText == gathered_.get()) {
    interruptFd = -1;
    interruptText = nullptr;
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
  if (!gathered_) gathered_ = std::make_unique<Gathered>();
  gathered_->used = 0;
  interruptText = gathered_.get();
  interruptFd = fd;
  CatchInterrupts();
}

void LogFile::Write(const char* data, size_t size) {
  if (handle_ == kNoHandle) throw InOutError{EBADF, FailSite::LogWrite};
  const size_t used = static_cast<size_t>(gathered_->used);
  if (size > kLogBuffer - used) {
    Flush();
    if (size >= kLogBuffer) {
      InterruptsHeld held;
      WriteLines(static_cast<int>(handle_), data, size);
      return;
    }
  }
  const size_t at = static_cast<size_t>(gathered_->used);
  std::memcpy(gathered_->bytes + at, data, size);
  // The handler may read the size at any moment: the bytes come first.
  std::atomic_signal_fence(std::memory_order_release);
  gathered_->used = static_cast<std::sig_atomic_t>(at + size);
}

void LogFile::Flush() {
  if (handle_ == kNoHandle || gathered_->used == 0) return;
  InterruptsHeld held;
  const size_t size = static_cast<size_t>(gathered_->used);
  gathered_->used = 0;
  WriteLines(static_cast<int>(handle_), gathered_->bytes, size);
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

// The directory held is the only one open: entering a sub-directory opens
// it from the one held, then closes that; leaving opens ".." from the one
// held. The identity of every directory above is kept, so that a ".." that
// no longer leads to the directory entered from (the tree was moved
// meanwhile) is noticed, and the path is opened instead.
struct Directory::State {
  struct Id {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const Id& o) const { return device == o.device && inode == o.inode; }
  };
  struct Above {
    size_t pathLength;
    Id id;
  };

  std::string path;
  int fd = -1;  // -1: the directory could not be opened, and lists nothing
  Id id;
  std::vector<Above> above;
  // The directory above, kept open while in one that could not be opened,
  // which has no ".." to go back by.
  int parked = -1;
  bool read = false;
  std::vector<Entry> entries;

  ~State() {
    if (fd >= 0) ::close(fd);
    if (parked >= 0) ::close(parked);
  }

  // Takes `opened` as the directory held, closing the one held before.
  void Hold(int opened) {
    if (fd >= 0) ::close(fd);
    fd = opened;
    read = false;
    entries.clear();
    struct stat st;
    if (fd >= 0 && ::fstat(fd, &st) == 0) {
      id = Id{st.st_dev, st.st_ino};
    } else {
      id = Id{};
    }
  }

  const std::vector<Entry>& Entries() {
    if (!read && fd >= 0) entries = ReadEntries(fd);
    read = true;
    return entries;
  }
};

constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

Directory::Directory() : state_(std::make_unique<State>()) {}
Directory::~Directory() = default;

void Directory::Open(const std::string& path) {
  state_->path = path;
  state_->above.clear();
  state_->Hold(OpenLongPath(path, O_RDONLY | O_DIRECTORY));
}

void Directory::Enter(const std::string& name) {
  State& s = *state_;
  s.above.push_back({s.path.size(), s.id});
  s.path += kPathSeparator;
  s.path += name;
  if (s.fd < 0) {
    s.Hold(OpenLongPath(s.path, O_RDONLY | O_DIRECTORY));
    return;
  }
  // A name listed as a directory that has become a link since is not
  // followed: links to directories are never walked.
  int child = ::openat(s.fd, name.c_str(), kDirectoryFlags | O_NOFOLLOW);
  if (child < 0) {
    s.parked = s.fd;
    s.fd = -1;
  }
  s.Hold(child);
}

void Directory::Leave() {
  State& s = *state_;
  if (s.above.empty()) return;
  const State::Above up = s.above.back();
  s.above.pop_back();
  s.path.resize(up.pathLength);
  if (s.parked >= 0) {
    int parked = s.parked;
    s.parked = -1;
    s.Hold(parked);
    return;
  }
  s.Hold(s.fd >= 0 ? ::openat(s.fd, "..", kDirectoryFlags) : -1);
  if (s.fd < 0 || !(s.id == up.id)) s.Hold(OpenLongPath(s.path, O_RDONLY | O_DIRECTORY));
}

const std::string& Directory::Path() const { return state_->path; }

std::vector<std::string> Directory::ListFiles(const std::string& pattern) {
  std::vector<std::string> names;
  for (const Entry& entry : state_->Entries()) {
    if (entry.isFile && MatchWildcard(entry.name, pattern)) names.push_back(entry.name);
  }
  return names;
}

std::vector<std::string> Directory::ListSubdirectories() {
  std::vector<std::string> names;
  for (const Entry& entry : state_->Entries()) {
    if (entry.isDirectory && entry.name.find('.') == std::string::npos) {
      names.push_back(entry.name);
    }
  }
  // The order of readdir differs from machine to machine; the report must not.
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return CollateNames(a, b) < 0; });
  return names;
}

SourceFile::~SourceFile() { Close(); }

namespace {

// Non-blocking, so a name that has become a pipe since it was listed cannot
// stall the run; a regular file reads the same either way.
constexpr int kSourceFlags = O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;

// The size to read of a source file just opened as `fd` (closed on failure).
int64_t OpenedSize(int fd) {
  if (fd < 0) throw InOutError{errno, FailSite::SourceOpen};
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    int saved = errno;
    ::close(fd);
    throw InOutError{saved, FailSite::SourceOpen};
  }
  // Only a regular file has bytes to count; anything else reads as empty.
  return S_ISREG(st.st_mode) ? static_cast<int64_t>(st.st_size) : 0;
}

}  // namespace

void SourceFile::Open(const std::string& path) {
  Close();
  int fd = OpenLongPath(path, kSourceFlags);
  size_ = OpenedSize(fd);
  handle_ = fd;
}

void SourceFile::Open(const Directory& dir, const std::string& name) {
  Close();
  const Directory::State& at = *dir.state_;
  int fd = at.fd >= 0 ? ::openat(at.fd, name.c_str(), kSourceFlags)
                      : OpenLongPath(at.path + kPathSeparator + name, kSourceFlags);
  size_ = OpenedSize(fd);
  handle_ = fd;
}

size_t SourceFile::Read(char* buffer, size_t size) {
  for (;;) {
    ssize_t n = ::read(static_cast<int>(handle_), buffer, size);
    if (n >= 0) return static_cast<size_t>(n);
    if (errno != EINTR) throw InOutError{errno, FailSite::SourceRead};
  }
}

void SourceFile::ReadAhead() {
  // Only the start of a big file: the system reads on ahead by itself once
  // the reads have begun, and the advice does not fill memory with one file.
  constexpr int64_t kAdvised = 4 << 20;
  if (handle_ != kNoHandle && size_ > 0) {
    ::posix_fadvise(static_cast<int>(handle_), 0, std::min(size_, kAdvised), POSIX_FADV_WILLNEED);
  }
}

size_t FilesToOpenAhead() {
  // Enough to keep a disk busy while one thread counts; a quarter of a small
  // limit, so the log, the directory and whatever else stays open still fit.
  constexpr size_t kMost = 32;
  struct rlimit limit;
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
  if (limit.rlim_cur == RLIM_INFINITY) return kMost;
  return std::min<size_t>(kMost, static_cast<size_t>(limit.rlim_cur / 4));
}

void SourceFile::Close() {
  if (handle_ != kNoHandle) ::close(static_cast<int>(handle_));
  handle_ = kNoHandle;
  size_ = 0;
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
