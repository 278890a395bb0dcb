// The log file, written through to the system at once.
#include <windows.h>

#include "platform/paths-win32.h"
#include "platform/platform.h"

namespace brindle {

// Nothing is gathered: every write goes to the system at once.
struct LogFile::Gathered {};

LogFile::LogFile() = default;

LogFile::~LogFile() {
  if (handle_ != kNoHandle) ::CloseHandle(AsHandle(handle_));
}

void LogFile::Create(const char* name) {
  // Read sharing: others may watch the log while the run goes on.
  HANDLE handle =
      OpenPath(name, GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
  if (handle == INVALID_HANDLE_VALUE) throw InOutError{LastError(), FailSite::LogCreate};
  handle_ = reinterpret_cast<intptr_t>(handle);
}

// Every write goes to the system at once: a console control handler runs on
// a thread of its own, so text gathered in memory could not be handed over
// safely when the run is interrupted.
void LogFile::Write(const char* data, size_t size) {
  if (handle_ == kNoHandle) throw InOutError{ERROR_INVALID_HANDLE, FailSite::LogWrite};
  WriteAllOrThrow(AsHandle(handle_), data, size, FailSite::LogWrite);
}

void LogFile::Flush() {}

void LogFile::Close() {
  if (handle_ == kNoHandle) return;
  HANDLE handle = AsHandle(handle_);
  handle_ = kNoHandle;
  if (!::CloseHandle(handle)) throw InOutError{LastError(), FailSite::LogClose};
}

}  // namespace brindle
