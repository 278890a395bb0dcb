// The directory cursor, and whether a path is a directory.
#include "platform/directory-win32.h"

#include <shlwapi.h>
#include <windows.h>

#include <functional>
#include <memory>

#include "platform/paths-win32.h"

namespace brindle {

namespace {

struct Entry {
  std::string name;
  bool hasShortName;
  DWORD attributes;
};

// A lack of the program's own resources, reported as the one failure the
// user can act on: too many open files.
void ThrowIfOutOfResources(int code, FailSite site) {
  if (OutOfResources(code)) throw InOutError{ERROR_TOO_MANY_OPEN_FILES, site};
}

// Calls `visit` for every entry that the search pattern `search` finds, in
// the order the platform lists them. A search that fails finds nothing,
// unless the program had no handle or memory left for it: that throws
// InOutError.
void ForEachEntry(const std::string& search, const std::function<void(const Entry&)>& visit) {
  if (!NeedsLongForm(search)) {
    WIN32_FIND_DATAA found;
    HANDLE handle = ::FindFirstFileA(search.c_str(), &found);
    if (handle == INVALID_HANDLE_VALUE) {
      ThrowIfOutOfResources(LastError(), FailSite::DirectoryList);
      return;
    }
    do {
      visit(Entry{found.cFileName, found.cAlternateFileName[0] != 0, found.dwFileAttributes});
    } while (::FindNextFileA(handle, &found));
    ::FindClose(handle);
    return;
  }
  WIN32_FIND_DATAW found;
  HANDLE handle = ::FindFirstFileW(LongForm(search).c_str(), &found);
  if (handle == INVALID_HANDLE_VALUE) {
    ThrowIfOutOfResources(LastError(), FailSite::DirectoryList);
    return;
  }
  do {
    visit(Entry{Narrow(found.cFileName), found.cAlternateFileName[0] != 0, found.dwFileAttributes});
  } while (::FindNextFileW(handle, &found));
  ::FindClose(handle);
}

}  // namespace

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
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    ThrowIfOutOfResources(LastError(), FailSite::RootCheck);
    return false;
  }
  return attributes & FILE_ATTRIBUTE_DIRECTORY;
}

}  // namespace brindle
