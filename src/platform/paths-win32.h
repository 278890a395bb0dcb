// What the Windows files of the platform layer share: paths of any length,
// handles, whole writes and the last error.
#ifndef BRINDLE_PLATFORM_PATHS_WIN32_H_
#define BRINDLE_PLATFORM_PATHS_WIN32_H_

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace brindle {

// ReadFile and WriteFile take 32-bit sizes.
constexpr size_t kMaxTransfer = size_t{1} << 30;

inline int LastError() { return static_cast<int>(::GetLastError()); }

// The ANSI services refuse paths of MAX_PATH characters or more. Such a path
// goes to the wide services instead, made absolute and marked with \\?\,
// the one form that lifts the limit. The bytes are read in the ANSI code
// page, as the ANSI services themselves would read them.
inline bool NeedsLongForm(const std::string& path) { return path.size() >= MAX_PATH; }
std::wstring LongForm(const std::string& path);
std::string Narrow(const wchar_t* text);

HANDLE OpenPath(const std::string& path, DWORD access, DWORD share, DWORD disposition, DWORD flags);

inline HANDLE AsHandle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// Writes all of `data`, the one way every writer of the program does.
// Returns 0, or the failure's GetLastError code (kDiskFull for a write
// that took nothing).
int WriteAll(HANDLE handle, const char* data, size_t size);

// WriteAll for the channels: a failure throws InOutError at `site`.
void WriteAllOrThrow(HANDLE handle, const char* data, size_t size, FailSite site);

// Whether `code` means that the program itself ran out of handles or memory.
inline bool OutOfResources(int code) {
  return code == ERROR_TOO_MANY_OPEN_FILES || code == ERROR_NOT_ENOUGH_MEMORY ||
         code == ERROR_OUTOFMEMORY;
}

}  // namespace brindle

#endif  // BRINDLE_PLATFORM_PATHS_WIN32_H_
