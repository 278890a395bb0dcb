// The least one thread must do to count a list of files: open each, fstat
// it, read it to its size in blocks as large as Brindle's, close it; nothing
// else. bench/kernel.sh times Brindle and wc against it, and uses the other
// modes to put the list in Brindle's order and to drop the files' pages.
//
//   io_floor LIST             read every file of LIST (names ended by NUL,
//                             as `find -print0` writes them)
//   io_floor --ahead N LIST   the same, the next N files kept open ahead, each
//                             given POSIX_FADV_WILLNEED when it is opened
//   io_floor --drop LIST      drop every file's pages from the page cache
//                             (POSIX_FADV_DONTNEED: needs no privilege)
//   io_floor --order LIST     write LIST to standard output in the order
//                             Brindle's walk opens the files
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/names-posix.h"

namespace {

constexpr size_t kBlock = 64 * 1024;

[[noreturn]] void Fail(const std::string& what, int code) {
  std::fprintf(stderr, "io_floor: %s: %s\n", what.c_str(), std::strerror(code));
  std::exit(1);
}

std::vector<std::string> ReadList(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail(path, errno);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> names;
  size_t at = 0;
  while (at < all.size()) {
    size_t end = all.find('\0', at);
    if (end == std::string::npos) end = all.size();
    names.push_back(all.substr(at, end - at));
    at = end + 1;
  }
  return names;
}

struct Open {
  int fd;
  off_t size;
  const std::string* name;
};

Open OpenFile(const std::string& name, bool willNeed) {
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail(name, errno);
  struct stat st;
  if (::fstat(fd, &st) != 0) Fail(name, errno);
  if (willNeed) ::posix_fadvise(fd, 0, st.st_size, POSIX_FADV_WILLNEED);
  return Open{fd, st.st_size, &name};
}

void ReadAndClose(const Open& file, char* buffer) {
  off_t remaining = file.size;
  while (remaining > 0) {
    ssize_t got = ::read(file.fd, buffer, std::min<off_t>(remaining, kBlock));
    if (got < 0) {
      if (errno == EINTR) continue;
      Fail(*file.name, errno);
    }
    if (got == 0) break;
    remaining -= got;
  }
  ::close(file.fd);
}

void ReadAll(const std::vector<std::string>& names, size_t ahead) {
  std::vector<char> buffer(kBlock);
  std::deque<Open> open;
  size_t next = 0;
  for (size_t i = 0; i < names.size(); ++i) {
    while (next < names.size() && next <= i + ahead) {
      open.push_back(OpenFile(names[next++], ahead > 0));
    }
    ReadAndClose(open.front(), buffer.data());
    open.pop_front();
  }
}

void Drop(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) Fail(name, errno);
    int rc = ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    if (rc != 0) Fail(name, rc);
    ::close(fd);
  }
}

// The walk's order: a directory's files in the collation's order, then its
// sub-directories in the same order, each with everything below it.
bool WalkOrder(std::string_view a, std::string_view b) {
  for (;;) {
    size_t ea = a.find('/');
    size_t eb = b.find('/');
    std::string_view ca = a.substr(0, ea);
    std::string_view cb = b.substr(0, eb);
    const bool fileA = ea == std::string_view::npos;
    const bool fileB = eb == std::string_view::npos;
    if (ca != cb || fileA || fileB) {
      if (fileA != fileB) return fileA;
      return brindle::CollateNames(ca, cb) < 0;
    }
    a.remove_prefix(ea + 1);
    b.remove_prefix(eb + 1);
  }
}

void WriteInWalkOrder(std::vector<std::string> names) {
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return WalkOrder(a, b); });
  for (const std::string& name : names) {
    if (std::fwrite(name.c_str(), 1, name.size() + 1, stdout) != name.size() + 1) {
      Fail("standard output", errno);
    }
  }
  if (std::fflush(stdout) != 0) Fail("standard output", errno);
}

[[noreturn]] void Usage() {
  std::fprintf(stderr, "usage: io_floor [--ahead N | --drop | --order] LIST\n");
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.size() == 1) {
    ReadAll(ReadList(argv[1]), 0);
  } else if (args.size() == 3 && args[0] == "--ahead") {
    ReadAll(ReadList(argv[3]), std::stoul(argv[2]));
  } else if (args.size() == 2 && args[0] == "--drop") {
    Drop(ReadList(argv[2]));
  } else if (args.size() == 2 && args[0] == "--order") {
    WriteInWalkOrder(ReadList(argv[2]));
  } else {
    Usage();
  }
  return 0;
}
