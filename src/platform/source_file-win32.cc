// Source files, read as they are at their turn. Nothing is opened ahead on
// Windows: the system reads ahead by itself on sequential reads.
#include <windows.h>

#include <algorithm>

#include "platform/directory-win32.h"
#include "platform/paths-win32.h"
#include "platform/platform.h"

namespace brindle {

SourceFile::~SourceFile() { Close(); }

void SourceFile::Open(const Directory& dir, const std::string& name) {
  Close();
  HANDLE handle = OpenPath(dir.state_->path + kPathSeparator + name, GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN);
  if (handle == INVALID_HANDLE_VALUE) throw InOutError{LastError(), FailSite::SourceOpen};
  handle_ = reinterpret_cast<intptr_t>(handle);
}

int64_t SourceFile::CurrentSize() const {
  HANDLE handle = AsHandle(handle_);
  // Only a file on disk has bytes to count; anything else reads as empty.
  if (::GetFileType(handle) != FILE_TYPE_DISK) return 0;
  LARGE_INTEGER size;
  if (!::GetFileSizeEx(handle, &size)) throw InOutError{LastError(), FailSite::SourceOpen};
  return size.QuadPart;
}

size_t SourceFile::Read(char* buffer, size_t size) {
  DWORD got = 0;
  if (!::ReadFile(AsHandle(handle_), buffer, static_cast<DWORD>(std::min(size, kMaxTransfer)), &got,
                  nullptr)) {
    throw InOutError{LastError(), FailSite::SourceRead};
  }
  return got;
}

// The system reads ahead by itself on sequential reads; no hint is given.
void SourceFile::ReadAhead() {}

size_t FilesToOpenAhead() { return 0; }

void SourceFile::Close() {
  if (handle_ != kNoHandle) ::CloseHandle(AsHandle(handle_));
  handle_ = kNoHandle;
}

}  // namespace brindle
