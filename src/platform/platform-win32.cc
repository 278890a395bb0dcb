#include "platform/platform.h"

#include <shlwapi.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "platform/windows_arguments.h"

namespace brindle {

const char kPathSeparator = '\\';

namespace {

// ReadFile and WriteFile take 32-bit sizes.
constexpr size_t kMaxTransfer = size_t{1} << 30;

int LastError() { return static_cast<int>(::GetLastError()); }

// The ANSI services refuse paths of MAX_PATH characters or more. Such a path
// goes to the wide services instead, made absolute and marked with \\?\,
// the one form that lifts the limit. The bytes are read in the ANSI code
// page, as the ANSI services themselves would read them.
bool NeedsLongForm(const std::string& path) { return path.size() >= MAX_PATH; }

std::wstring Widen(const std::string& text) {
  if (text.empty()) return std::wstring();
  int size =
      ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0], size);
  return wide;
}

std::string Narrow(const wchar_t* text) {
  int size = ::WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return std::string();
  std::string narrow(static_cast<size_t>(size), '\0');
  ::WideCharToMultiByte(CP_ACP, 0, text, -1, &narrow[0], size, nullptr, nullptr);
  narrow.resize(static_cast<size_t>(size - 1));
  return narrow;
}

std::wstring LongForm(const std::string& path) {
  std::wstring wide = Widen(path);
  if (wide.compare(0, 4, L"\\\\?\\") == 0) return wide;
  DWORD size = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return wide;
  std::wstring full(size, L'\0');
  size = ::GetFullPathNameW(wide.c_str(), size, &full[0], nullptr);
  full.resize(size);
  if (full.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

struct Entry {
  std::string name;
  bool hasShortName;
  DWORD attributes;
};

// Calls `visit` for every entry that the search pattern `search` finds, in
// the order the platform lists them. A search that fails finds nothing.
void ForEachEntry(const std::string& search, const std::function<void(const Entry&)>& visit) {
  if (!NeedsLongForm(search)) {
    WIN32_FIND_DATAA found;
    HANDLE handle = ::FindFirstFileA(search.c_str(), &found);
    if (handle == INVALID_HANDLE_VALUE) return;
    do {
      visit(Entry{found.cFileName, found.cAlternateFileName[0] != 0, found.dwFileAttributes});
    } while (::FindNextFileA(handle, &found));
    ::FindClose(handle);
    return;
  }
  WIN32_FIND_DATAW found;
  HANDLE handle = ::FindFirstFileW(LongForm(search).c_str(), &found);
  if (handle == INVALID_HANDLE_VALUE) return;
  do {
    visit(Entry{Narrow(found.cFileName), found.cAlternateFileName[0] != 0, found.dwFileAttributes});
  } while (::FindNextFileW(handle, &found));
  ::FindClose(handle);
}

HANDLE OpenPath(const std::string& path, DWORD access, DWORD share, DWORD disposition,
                DWORD flags) {
  if (!NeedsLongForm(path)) {
    return ::CreateFileA(path.c_str(), access, share, nullptr, disposition, flags, nullptr);
  }
  return ::CreateFileW(LongForm(path).c_str(), access, share, nullptr, disposition, flags, nullptr);
}

HANDLE AsHandle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

void WriteAll(HANDLE handle, const char* data, size_t size, FailSite site) {
  while (size > 0) {
    DWORD chunk = static_cast<DWORD>(std::min(size, kMaxTransfer));
    DWORD written = 0;
    if (!::WriteFile(handle, data, chunk, &written, nullptr)) throw InOutError{LastError(), site};
    if (written == 0) throw InOutError{kDiskFull, site};
    data += written;
    size -= written;
  }
}

HANDLE StdHandle(DWORD which, FailSite site) {
  HANDLE handle = ::GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
    throw InOutError{ERROR_INVALID_HANDLE, site};
  }
  return handle;
}

}  // namespace

std::string ErrorText(int code) {
  switch (code) {
    case 2:
      return "File not found";
    case 3:
      return "Invalid filename";
    case 4:
      return "Too many open files";
    case 5:
      return "File access denied";
    case kReadBeyondEnd:
      return "Read beyond end of file";
    case kDiskFull:
      return "Disk full";
    default:
      return "I/O error " + std::to_string(code);
  }
}

bool IsLabelDelimiter(char c) { return c == '\\' || c == ':'; }

void InitPlatform() {
  // A root on an empty drive must fail like any missing path, not stop the
  // run with a dialog box that nobody may be there to close.
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

std::vector<std::string> ProgramArguments(int, char**) {
  return SplitCommandLine(::GetCommandLineA());
}

std::string ProgramFileName(const char* argv0) {
  std::string name;
  for (DWORD size = MAX_PATH; size <= 32768; size *= 2) {
    name.assign(size, '\0');
    DWORD length = ::GetModuleFileNameA(nullptr, &name[0], size);
    if (length == 0) {
      name.clear();
      break;
    }
    if (length < size) {
      name.resize(length);
      break;
    }
  }
  if (name.empty()) name = argv0 && *argv0 ? argv0 : "brindle.exe";
  size_t cut = name.find_last_of("\\/:");
  if (cut != std::string::npos) name.erase(0, cut + 1);
  return name;
}

bool StdoutIsTerminal() {
  HANDLE handle = ::GetStdHandle(STD_OUTPUT_HANDLE);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         ::GetFileType(handle) == FILE_TYPE_CHAR;
}

void WriteStdout(const char* data, size_t size) {
  WriteAll(StdHandle(STD_OUTPUT_HANDLE, FailSite::ConsoleWrite), data, size,
           FailSite::ConsoleWrite);
}

void WriteStderr(const char* data, size_t size) {
  try {
    WriteAll(StdHandle(STD_ERROR_HANDLE, FailSite::ConsoleWrite), data, size,
             FailSite::ConsoleWrite);
  } catch (const InOutError&) {
    // Nowhere left to report to.
  }
}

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
  WriteAll(AsHandle(handle_), data, size, FailSite::LogWrite);
}

void LogFile::Flush() {}

void LogFile::Close() {
  if (handle_ == kNoHandle) return;
  HANDLE handle = AsHandle(handle_);
  handle_ = kNoHandle;
  if (!::CloseHandle(handle)) throw InOutError{LastError(), FailSite::LogClose};
}

SourceFile::~SourceFile() { Close(); }

// The directory held is its path: the services take whole paths.
struct Directory::State {
  std::vector<size_t> above;  // the path's length in each directory above
  std::string path;
};

Directory::Directory() : state_(std::make_unique<State>()) {}
Directory::~Directory() = default;

void Directory::Open(const std::string& path) {
  state_->path = path;
  state_->above.clear();
}

void Directory::Enter(const std::string& name) {
  state_->above.push_back(state_->path.size());
  state_->path += kPathSeparator;
  state_->path += name;
}

void Directory::Leave() {
  if (state_->above.empty()) return;
  state_->path.resize(state_->above.back());
  state_->above.pop_back();
}

const std::string& Directory::Path() const { return state_->path; }

void SourceFile::Open(const Directory& dir, const std::string& name) {
  Open(dir.state_->path + kPathSeparator + name);
}

void SourceFile::Open(const std::string& path) {
  Close();
  HANDLE handle = OpenPath(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN);
  if (handle == INVALID_HANDLE_VALUE) throw InOutError{LastError(), FailSite::SourceOpen};
  LARGE_INTEGER size;
  if (::GetFileType(handle) != FILE_TYPE_DISK) {
    // Only a file on disk has bytes to count; anything else reads as empty.
    size.QuadPart = 0;
  } else if (!::GetFileSizeEx(handle, &size)) {
    int code = LastError();
    ::CloseHandle(handle);
    throw InOutError{code, FailSite::SourceOpen};
  }
  handle_ = reinterpret_cast<intptr_t>(handle);
  size_ = size.QuadPart;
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
  size_ = 0;
}

std::vector<std::string> Directory::ListFiles(const std::string& pattern) {
  std::vector<std::string> names;
  ForEachEntry(state_->path + kPathSeparator + pattern, [&](const Entry& entry) {
    if (entry.attributes &
        (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) {
      return;
    }
    // The search also matches the generated short name, which lets *.cpp find
    // x.cppx through X~1.CPP; only the name the user sees counts.
    if (entry.hasShortName && !::PathMatchSpecA(entry.name.c_str(), pattern.c_str())) return;
    names.push_back(entry.name);
  });
  return names;
}

std::vector<std::string> Directory::ListSubdirectories() {
  std::vector<std::string> names;
  ForEachEntry(state_->path + kPathSeparator + "*.", [&](const Entry& entry) {
    // A junction or directory link is not walked: one that points up would
    // count the same files again and again.
    if (!(entry.attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (entry.attributes &
         (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_REPARSE_POINT))) {
      return;
    }
    // "*." also finds names with a dot on some file systems (and under Wine).
    if (entry.name.find('.') != std::string::npos) return;
    names.push_back(entry.name);
  });
  return names;
}

bool IsDirectory(const std::string& path) {
  if (path.empty()) return false;
  DWORD attributes = NeedsLongForm(path) ? ::GetFileAttributesW(LongForm(path).c_str())
                                         : ::GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int CompareNames(const std::string& a, const std::string& b) {
  switch (::CompareStringA(LOCALE_USER_DEFAULT, 0, a.data(), static_cast<int>(a.size()), b.data(),
                           static_cast<int>(b.size()))) {
    case CSTR_LESS_THAN:
      return -1;
    case CSTR_GREATER_THAN:
      return 1;
    default:
      // "Equal" is meant for one file that two patterns find. The collation
      // also finds two different names equal when they differ only in a
      // character it ignores (a soft hyphen: a.c and a\xAD.c), and the second
      // file would go uncounted; bytes break that tie, and order the list
      // should the service fail.
      int order = a.compare(b);
      return order < 0 ? -1 : order > 0 ? 1 : 0;
  }
}

}  // namespace brindle
