// Source files, read as they are at their turn, and how many the walk may
// hold open ahead of the one it counts.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/descriptors-posix.h"
#include "platform/directory-posix.h"
#include "platform/platform.h"

namespace brindle {

namespace {

// Non-blocking, so a name that has become a pipe since it was listed cannot
// stall the run; a regular file reads the same either way.
constexpr int kSourceFlags = O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;

}  // namespace

SourceFile::~SourceFile() { Close(); }

void SourceFile::Open(const Directory& dir, const std::string& name) {
  Close();
  const Directory::State& at = *dir.state_;
  int fd = at.fd >= 0 ? ::openat(at.fd, name.c_str(), kSourceFlags)
                      : OpenLongPath(at.path + kPathSeparator + name, kSourceFlags);
  if (fd < 0) throw InOutError{errno, FailSite::SourceOpen};
  handle_ = fd;
}

int64_t SourceFile::CurrentSize() const {
  struct stat st;
  if (::fstat(static_cast<int>(handle_), &st) != 0) throw InOutError{errno, FailSite::SourceOpen};
  // Only a regular file has bytes to count; anything else reads as empty.
  return S_ISREG(st.st_mode) ? static_cast<int64_t>(st.st_size) : 0;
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
  // The advice stops at the file's end, so the size need not be known yet.
  constexpr off_t kAdvised = 4 << 20;
  if (handle_ != kNoHandle) {
    ::posix_fadvise(static_cast<int>(handle_), 0, kAdvised, POSIX_FADV_WILLNEED);
  }
}

void SourceFile::Close() {
  if (handle_ != kNoHandle) ::close(static_cast<int>(handle_));
  handle_ = kNoHandle;
}

size_t FilesToOpenAhead() {
  // Enough to keep a disk busy while one thread counts.
  constexpr size_t kMost = 32;
  // What the walk itself may hold at once beside the files open ahead: the
  // file at its turn, and the directory held with one more opened from it
  // (entering, leaving, listing, or a step of a long path).
  constexpr size_t kWalkNeeds = 3;
  struct rlimit limit;
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
  const rlim_t numbers = std::min<rlim_t>(limit.rlim_cur, 1 << 30);
  // The numbers below the limit not in use now (the log and whatever the
  // process was started with hold theirs), counted only as far as needed.
  size_t free = 0;
  for (rlim_t fd = 0; fd < numbers && free < kMost + kWalkNeeds; ++fd) {
    if (::fcntl(static_cast<int>(fd), F_GETFD) < 0 && errno == EBADF) ++free;
  }
  return free > kWalkNeeds ? std::min(kMost, free - kWalkNeeds) : 0;
}

}  // namespace brindle
