#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/whole_file.h"

namespace brindle {
namespace {

std::string Reason() { return std::strerror(errno); }

bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& text, std::string& error) {
  const bool standardInput = path == "-";
  const int fd = standardInput ? 0 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = Reason();
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    if (!standardInput) ::close(fd);
    error = std::strerror(EISDIR);
    return false;
  }
  if (S_ISREG(st.st_mode) && st.st_size > 0) text.reserve(static_cast<size_t>(st.st_size));
  constexpr size_t kBlock = 1 << 16;
  bool ok = true;
  for (;;) {
    const size_t used = text.size();
    text.resize(used + kBlock);
    const ssize_t n = ::read(fd, &text[used], kBlock);
    if (n < 0 && errno == EINTR) {
      text.resize(used);
      continue;
    }
    text.resize(used + (n > 0 ? static_cast<size_t>(n) : 0));
    if (n == 0) break;
    if (n < 0) {
      error = Reason();
      ok = false;
      break;
    }
  }
  if (!standardInput) ::close(fd);
  return ok;
}

namespace {

// A new or regular file is replaced whole: the text goes to a new file
// beside it, which takes its place only once it is complete.
bool ReplaceFile(const std::string& path, std::string_view text, std::string& error) {
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string temp = dir + "." + name + ".XXXXXX";
  std::vector<char> buffer(temp.begin(), temp.end());
  buffer.push_back('\0');
  const int fd = ::mkstemp(buffer.data());
  if (fd < 0) {
    error = Reason();
    return false;
  }
  temp = buffer.data();
  // mkstemp makes the file private; the page gets the permissions of any
  // new file.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  bool ok = ::fchmod(fd, 0666 & ~mask) == 0 && WriteAll(fd, text);
  if (!ok) error = Reason();
  if (::close(fd) != 0 && ok) {
    error = Reason();
    ok = false;
  }
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    error = Reason();
    ok = false;
  }
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

// A FIFO or a character device is a stream that cannot be replaced: the text
// is written through it. O_NOFOLLOW and the check after opening keep a name
// that changed in between from being written through; `follow` is for a name
// only the system can resolve (see WriteWholeFile).
bool WriteThrough(const std::string& path, std::string_view text, bool follow, std::string& error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | (follow ? 0 : O_NOFOLLOW) | O_CLOEXEC);
  if (fd < 0) {
    error = Reason();
    return false;
  }
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0;
  if (!ok) {
    error = Reason();
  } else if (!S_ISFIFO(st.st_mode) && !S_ISCHR(st.st_mode)) {
    error = "it was replaced while being opened";
    ok = false;
  } else if (!WriteAll(fd, text)) {
    error = Reason();
    ok = false;
  }
  if (::close(fd) != 0 && ok) {
    error = Reason();
    ok = false;
  }
  return ok;
}

// The file a chain of symbolic links ends at (`path` itself when it is not a
// link); it need not exist. `st` is its lstat, and `exists` whether it does.
bool FollowLinks(std::string& path, struct stat& st, bool& exists, std::string& error) {
  // As many links as the kernel follows in one path before it gives ELOOP.
  for (int hops = 0; hops <= 40; ++hops) {
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno != ENOENT) {
        error = Reason();
        return false;
      }
      exists = false;
      return true;
    }
    if (!S_ISLNK(st.st_mode)) {
      exists = true;
      return true;
    }
    std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    for (;;) {
      const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
      if (n < 0) {
        error = Reason();
        return false;
      }
      if (static_cast<size_t>(n) < target.size()) {
        target.resize(static_cast<size_t>(n));
        break;
      }
      target.resize(target.size() * 2);
    }
    // A relative target is relative to the link's own directory.
    const size_t slash = path.rfind('/');
    if (target.empty() || target[0] == '/' || slash == std::string::npos) {
      path = target;
    } else {
      path.resize(slash + 1);
      path += target;
    }
  }
  error = std::strerror(ELOOP);
  return false;
}

}  // namespace

bool WriteWholeFile(const std::string& path, std::string_view text, std::string& error) {
  if (path == "-") {
    if (WriteAll(1, text)) return true;
    error = Reason();
    return false;
  }
  std::string target = path;
  struct stat st {};
  bool exists = false;
  if (!FollowLinks(target, st, exists, error)) return false;
  // A link whose text names no file, yet the system opens it: one of /proc's
  // links to an open pipe or socket, such as /dev/stdout into a pipe. What it
  // opens is the only thing to go by.
  bool follow = false;
  struct stat opened {};
  if (!exists && target != path && ::stat(path.c_str(), &opened) == 0 && !S_ISREG(opened.st_mode)) {
    target = path;
    st = opened;
    follow = exists = true;
  }
  if (!exists || S_ISREG(st.st_mode)) return ReplaceFile(target, text, error);
  if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) return WriteThrough(target, text, follow, error);
  error = S_ISDIR(st.st_mode) ? std::strerror(EISDIR)
                              : "not a regular file, a FIFO or a character device";
  return false;
}

bool IsStandardOutput(const std::string& path) {
  if (path == "-") return true;
  struct stat named {};
  struct stat out {};
  return ::stat(path.c_str(), &named) == 0 && ::fstat(1, &out) == 0 && named.st_dev == out.st_dev &&
         named.st_ino == out.st_ino;
}

}  // namespace brindle
