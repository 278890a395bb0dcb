// The log file, with the signal handler that hands its gathered text over
// when the run is interrupted.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>

#include "platform/descriptors-posix.h"
#include "platform/platform.h"

namespace brindle {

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

// Hands the gathered log text to the system, then ends the process by the
// same signal. Flush holds these signals while it writes, so the handler
// never writes text twice.
void OnInterrupt(int signal) {
  if (interruptFd >= 0 && interruptText != nullptr) {
    WriteAll(interruptFd, interruptText->bytes, static_cast<size_t>(interruptText->used));
  }
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

// Writes text that ends in whole lines. A full disk can take part of it:
// the log is cut back to its last complete line, so it never ends in part
// of one.
void WriteLines(int fd, const char* data, size_t size) {
  size_t done = 0;
  try {
    WriteAllOrThrow(fd, data, size, FailSite::LogWrite, &done);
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
  CatchInterrupts(OnInterrupt);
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

}  // namespace brindle
