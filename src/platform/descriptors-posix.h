// What the POSIX files of the platform layer share: opening a path of any
// length, writing all of a buffer, the signals that stop a run, and telling a failure of the
// program's own resources from one of the path.
#ifndef BRINDLE_PLATFORM_DESCRIPTORS_POSIX_H_
#define BRINDLE_PLATFORM_DESCRIPTORS_POSIX_H_

#include <signal.h>

#include <cerrno>
#include <cstddef>
#include <string>

#include "platform/platform.h"

namespace brindle {

// open(2) for a path of any length: one of PATH_MAX bytes or more is opened
// directory by directory. Sets errno on failure. O_CLOEXEC is added.
int OpenLongPath(const std::string& path, int flags);

// Writes all of `data`, the one way every writer of the program does: a
// write interrupted by a signal goes on, a full non-blocking pipe or
// terminal (whoever started us may have set O_NONBLOCK on it) is waited out
// with poll(), and any other failure is one. Returns 0, or the errno of the
// failure, with `*done` telling how much went out before it.
// Async-signal-safe, for the handlers that hand over what is left.
int WriteAll(int fd, const char* data, size_t size, size_t* done = nullptr);

// WriteAll for the channels: a failure throws InOutError at `site`.
void WriteAllOrThrow(int fd, const char* data, size_t size, FailSite site, size_t* done = nullptr);

// The signals that stop a run and that the program still cleans up after:
// the log hands over its gathered text, a half-written file is removed.
inline constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr size_t kInterruptCount = sizeof kInterrupts / sizeof kInterrupts[0];

// Sets `handler` for each of kInterrupts, all of them held while it runs,
// and keeps each one's previous action in `previous` (kInterruptCount of
// them) when given. A signal the caller chose to ignore (nohup) stays
// ignored.
void CatchInterrupts(void (*handler)(int), struct sigaction* previous = nullptr);

// Holds kInterrupts back for its lifetime: what their handlers look at is
// changed only while they cannot run.
class InterruptsHeld {
 public:
  InterruptsHeld();
  ~InterruptsHeld();
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;

 private:
  sigset_t saved_;
};

// Whether `code` means that the program itself ran out of descriptors or
// memory, rather than that the path is wrong or refused.
inline bool OutOfResources(int code) { return code == EMFILE || code == ENFILE || code == ENOMEM; }

}  // namespace brindle

#endif  // BRINDLE_PLATFORM_DESCRIPTORS_POSIX_H_
