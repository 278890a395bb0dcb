/*
 * Opens paths of any length and writes whole buffers to handles, keeping no state between calls.
 * OpenPath gives short paths to the ANSI call and sends the rest through LongForm, which widens
 * the path before resolving and marking it. WriteAll returns a failure as a code, which
 * WriteAllOrThrow turns into an exception.
 */
#include "platform/paths-win32.h"

#include <algorithm>

namespace brindle {

namespace {

std::wstring Widen(const std::string& text) {
  // MultiByteToWideChar rejects a length of zero, so empty text never reaches it.
  if (text.empty()) return std::wstring();
  int size =
      ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0], size);
  return wide;
}

}  // namespace

std::string Narrow(const wchar_t* text) {
  int size = ::WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  // With length -1 the size counts the terminating null: 1 means empty text, 0 a failed
  // conversion.
  if (size <= 1) return std::string();
  std::string narrow(static_cast<size_t>(size), '\0');
  ::WideCharToMultiByte(CP_ACP, 0, text, -1, &narrow[0], size, nullptr, nullptr);
  narrow.resize(static_cast<size_t>(size - 1));
  return narrow;
}

std::wstring LongForm(const std::string& path) {
  std::wstring wide = Widen(path);
  if (wide.compare(0, 4, L"\\\\?\\") == 0) return wide;
  // Resolved before it is marked, because Windows takes "." and doubled separators literally after
  // the prefix.
  DWORD size = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return wide;
  std::wstring full(size, L'\0');
  size = ::GetFullPathNameW(wide.c_str(), size, &full[0], nullptr);
  // The first call counted the terminating null, the second does not, so this trims it.
  full.resize(size);
  // A share changes its start: \\server\dir becomes \\?\UNC\server\dir.
  if (full.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

HANDLE OpenPath(const std::string& path, DWORD access, DWORD share, DWORD disposition,
                DWORD flags) {
  if (!NeedsLongForm(path)) {
    return ::CreateFileA(path.c_str(), access, share, nullptr, disposition, flags, nullptr);
  }
  return ::CreateFileW(LongForm(path).c_str(), access, share, nullptr, disposition, flags, nullptr);
}

int WriteAll(HANDLE handle, const char* data, size_t size) {
  while (size > 0) {
    // Capped before the cast, so a 64-bit size cannot be truncated to a wrong DWORD.
    DWORD chunk = static_cast<DWORD>(std::min(size, kMaxTransfer));
    DWORD written = 0;
    if (!::WriteFile(handle, data, chunk, &written, nullptr)) return LastError();
    // Without this, a write that succeeds but takes nothing would loop forever.
    if (written == 0) return kDiskFull;
    data += written;
    size -= written;
  }
  return 0;
}

void WriteAllOrThrow(HANDLE handle, const char* data, size_t size, FailSite site) {
  if (const int failure = WriteAll(handle, data, size)) throw InOutError{failure, site};
}

}  // namespace brindle
