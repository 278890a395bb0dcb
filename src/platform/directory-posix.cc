// The directory cursor, and whether a path is a directory.
#include "platform/directory-posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "platform/descriptors-posix.h"

namespace brindle {

namespace {

constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// A lack of the program's own resources, reported as the one failure the
// user can act on: too many open files.
InOutError ResourceFailure(int code, FailSite site) {
  return InOutError{code == ENOMEM ? EMFILE : code, site};
}

// The entries of an open directory worth keeping: its files and its
// sub-directories. The walk lists a directory once per pattern and once for
// its sub-directories; it is read once and the list kept. Throws InOutError
// when the program has no descriptor or memory left to read it.
std::vector<DirectoryEntry> ReadEntries(int fd) {
  std::vector<DirectoryEntry> entries;
  // The stream takes its own descriptor, so closing it leaves `fd` open.
  int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (own < 0) {
    if (OutOfResources(errno)) throw ResourceFailure(errno, FailSite::DirectoryList);
    return entries;
  }
  DIR* stream = ::fdopendir(own);
  if (!stream) {
    int saved = errno;
    ::close(own);
    if (OutOfResources(saved)) throw ResourceFailure(saved, FailSite::DirectoryList);
    return entries;
  }
  // The duplicate shares its offset with `fd`: start from the beginning.
  ::rewinddir(stream);
  for (;;) {
    errno = 0;
    dirent* d = ::readdir(stream);
    if (!d) {
      int saved = errno;
      ::closedir(stream);
      if (OutOfResources(saved)) throw ResourceFailure(saved, FailSite::DirectoryList);
      return entries;
    }
    if (d->d_name[0] == '.' && (d->d_name[1] == 0 || (d->d_name[1] == '.' && d->d_name[2] == 0))) {
      continue;
    }
    DirectoryEntry entry{d->d_name, false, false};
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
}

}  // namespace

Directory::State::~State() {
  if (fd >= 0) ::close(fd);
  if (parked >= 0) ::close(parked);
}

void Directory::State::Hold(int opened, int why) {
  if (fd >= 0) ::close(fd);
  fd = opened;
  read = false;
  entries.clear();
  failure.reset();
  if (opened < 0 && OutOfResources(why)) failure = ResourceFailure(why, FailSite::DirectoryList);
  struct stat st;
  if (fd >= 0 && ::fstat(fd, &st) == 0) {
    id = Id{st.st_dev, st.st_ino};
  } else {
    id = Id{};
  }
}

void Directory::State::HoldPath() {
  const int opened = OpenLongPath(path, O_RDONLY | O_DIRECTORY);
  Hold(opened, opened < 0 ? errno : 0);
}

const std::vector<DirectoryEntry>& Directory::State::Entries() {
  if (failure) throw *failure;
  if (!read && fd >= 0) entries = ReadEntries(fd);
  read = true;
  return entries;
}

Directory::Directory() : state_(std::make_unique<State>()) {}
Directory::~Directory() = default;

void Directory::Open(const std::string& path) {
  state_->path = path;
  state_->above.clear();
  state_->HoldPath();
}

void Directory::Enter(const std::string& name) {
  State& s = *state_;
  s.above.push_back({s.path.size(), s.id});
  s.path += kPathSeparator;
  s.path += name;
  if (s.fd < 0) {
    s.HoldPath();
    return;
  }
  // A name listed as a directory that has become a link since is not
  // followed: links to directories are never walked.
  const int child = ::openat(s.fd, name.c_str(), kDirectoryFlags | O_NOFOLLOW);
  const int why = child < 0 ? errno : 0;
  if (child < 0) {
    s.parked = s.fd;
    s.fd = -1;
  }
  s.Hold(child, why);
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
    s.Hold(parked, 0);
    return;
  }
  if (s.fd >= 0) {
    const int above = ::openat(s.fd, "..", kDirectoryFlags);
    s.Hold(above, above < 0 ? errno : 0);
  }
  if (s.fd < 0 || !(s.id == up.id)) s.HoldPath();
}

std::vector<std::string> Directory::ListFiles(const std::string& pattern) {
  std::vector<std::string> names;
  for (const DirectoryEntry& entry : state_->Entries()) {
    if (entry.isFile && MatchFileSpec(entry.name, pattern)) names.push_back(entry.name);
  }
  return names;
}

std::vector<std::string> Directory::ListSubdirectories() {
  std::vector<std::string> names;
  for (const DirectoryEntry& entry : state_->Entries()) {
    if (entry.isDirectory) names.push_back(entry.name);
  }
  return names;
}

bool IsDirectory(const std::string& path) {
  if (path.empty()) return false;
  // O_PATH asks for no read permission: a directory that may be searched
  // but not read is a directory still, at any length of its path.
  int fd = OpenLongPath(path, O_PATH | O_DIRECTORY);
  if (fd < 0) {
    if (OutOfResources(errno)) throw ResourceFailure(errno, FailSite::RootCheck);
    return false;
  }
  ::close(fd);
  return true;
}

}  // namespace brindle
