/*
 * Reads and writes whole files through POSIX descriptors, with "-" for standard input or output.
 * Reading appends blocks to the caller's text until the end. Writing goes to a temporary file that
 * is renamed over the target only once it is complete, so a failed write leaves an old file as it
 * was.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "map/files.h"

namespace brindle::map {
namespace {

// Call it right after the failure, before another call can change errno.
std::string Reason() { return std::strerror(errno); }

// write may take only part of the text, so the loop drops what was written and goes on with the
// rest; a call interrupted by a signal is repeated.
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
  // Opening a directory for reading succeeds, so it is refused here, with the message spelled from
  // EISDIR because no call has set errno.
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
    // Cuts the block back to what arrived: 100 bytes read leave used + 100.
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

bool WriteWholeFile(const std::string& path, std::string_view text, std::string& error) {
  if (path == "-") {
    if (WriteAll(1, text)) return true;
    error = Reason();
    return false;
  }
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // In the target's own directory, because rename cannot cross file systems: "out/map.html" gives
  // "out/.map.html.XXXXXX".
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
  // With a umask of 022 this gives 0644.
  bool ok = ::fchmod(fd, 0666 & ~mask) == 0 && WriteAll(fd, text);
  if (!ok) error = Reason();
  // close can report a late write error; an earlier reason is kept.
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

}  // namespace brindle::map
