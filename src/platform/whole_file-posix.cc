#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <random>
#include <vector>

#include "platform/descriptors-posix.h"
#include "platform/whole_file.h"

namespace brindle {
namespace {

std::string Reason() { return std::strerror(errno); }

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

// How a page or a JSON file is written. The kernel, not this program,
// follows the links of the name given: the name is opened as it is, for
// writing but without creating or emptying anything, so a link the kernel
// refuses (fs.protected_symlinks) or a file `>` could not write is refused
// here too, and the descriptor tells what the name reaches; a file or FIFO
// is opened once more with O_CREAT, as `>` opens it, for the kernel's
// protections of such files in sticky directories. A FIFO or a
// character device is then written through; a regular file is replaced
// whole by a new file beside it, renamed into its place once complete.
//
// rename(2) needs the name of the file reached, which the descriptor does
// not give. The links are read the way the kernel reads them (each target
// taken relative to its link's directory, and the result handed to the
// kernel again, never cleaned up as text), the directory found that way is
// opened and held, and the name in it must be the very file the kernel
// opened (device and inode): the temporary file is made in that directory
// and renamed within it, so nothing that changes on the way can point the
// rename elsewhere. This works where /proc/self/fd does not (another mount
// namespace, no /proc) and names the file as the user's path does.
namespace {

constexpr char kNotAFile[] = "not a regular file, a FIFO or a character device";
constexpr char kOthersFile[] = "the file is in a sticky directory and owned by another user";

// Asking what a name is: O_NONBLOCK so that neither a FIFO without a reader
// nor a device waiting for its line holds the program up.
constexpr int kProbe = O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;

#ifdef O_PATH
constexpr int kDirectoryHandle = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int kDirectoryHandle = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  void Reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  // Closes it; false, with errno, when the close reports a failed write.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// `path` as the directory that holds it ("." for a bare name) and its name
// there.
void Split(const std::string& path, std::string& dir, std::string& name) {
  const size_t slash = path.rfind('/');
  dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  name = slash == std::string::npos ? path : path.substr(slash + 1);
}

// Whether `entry` (`st` its lstat) is another user's in a sticky directory
// that `writable` of the directory's write bits make shared, and not the
// directory owner's either: what the kernel's protections in such
// directories (the system's temporary directory) keep from being followed
// or opened with O_CREAT.
bool IsOthersInStickyDirectory(const std::string& entry, const struct stat& st, mode_t writable) {
  if (st.st_uid == ::geteuid()) return false;
  std::string dir;
  std::string name;
  Split(entry, dir, name);
  struct stat parent {};
  return ::stat(dir.c_str(), &parent) == 0 && (parent.st_mode & S_ISVTX) != 0 &&
         (parent.st_mode & writable) != 0 && parent.st_uid != st.st_uid;
}

// The file a chain of symbolic links from `path` ends at (`path` itself
// when it is not a link), read as the kernel reads it; it need not exist.
// `protectedLink`, when given, tells whether a link on the way is one the
// kernel's protection refuses this process.
bool FollowLinks(std::string& path, std::string& error, bool* protectedLink = nullptr) {
  // As many links as the kernel follows in one path before it gives ELOOP.
  for (int hops = 0; hops <= 40; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno == ENOENT) return true;
      error = Reason();
      return false;
    }
    if (!S_ISLNK(st.st_mode)) return true;
    if (protectedLink && IsOthersInStickyDirectory(path, st, S_IWOTH)) *protectedLink = true;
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

// Why the kernel would not open `path` for writing, `code` its errno.
std::string Refusal(const std::string& path, int code) {
  if (code == EACCES) {
    std::string end = path;
    std::string ignored;
    bool protectedLink = false;
    FollowLinks(end, ignored, &protectedLink);
    if (protectedLink) return "the link is in a sticky directory and owned by another user";
  }
  return std::strerror(code);
}

// The temporary file being written, for the handler that removes it when
// a signal stops the program: an interrupted write leaves nothing behind.
volatile std::sig_atomic_t tempDirectory = -1;
char tempName[NAME_MAX + 1];
struct sigaction beforeTemp[kInterruptCount];

void RemoveTempAndStop(int signal) {
  if (tempDirectory >= 0) ::unlinkat(tempDirectory, tempName, 0);
  // Then whatever the signal did before: as a rule, the end of the process.
  for (size_t i = 0; i < kInterruptCount; ++i) {
    if (kInterrupts[i] == signal) ::sigaction(signal, &beforeTemp[i], nullptr);
  }
  ::raise(signal);
}

// A new file beside the one it is to replace, named after it
// (".page.html.Ab3xYz"), removed on every way out but its rename into
// place, a stop by a signal included.
class TempFile {
 public:
  explicit TempFile(int dir) : dir_(dir) {}
  ~TempFile() {
    if (!armed_) return;
    InterruptsHeld held;
    ::unlinkat(dir_, tempName, 0);
    Disarm();
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  // False, with errno, when it cannot be made.
  bool Create(const std::string& name) {
    const std::string stem = "." + name + ".";
    if (stem.size() + 6 > NAME_MAX) {
      errno = ENAMETOOLONG;
      return false;
    }
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string candidate = stem;
      for (int i = 0; i < 6; ++i) candidate += kLetters[random() % (sizeof kLetters - 1)];
      InterruptsHeld held;
      const int fd = ::openat(dir_, candidate.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (fd < 0) {
        if (errno == EEXIST) continue;
        return false;
      }
      fd_.Reset(fd);
      std::memcpy(tempName, candidate.c_str(), candidate.size() + 1);
      CatchInterrupts(RemoveTempAndStop, beforeTemp);
      tempDirectory = dir_;
      armed_ = true;
      return true;
    }
    errno = EEXIST;
    return false;
  }
  int fd() const { return fd_.get(); }
  bool Close() { return fd_.Close(); }

  // Renames it over `name`; false, with errno, when that fails.
  bool Commit(const std::string& name) {
    InterruptsHeld held;
    if (::renameat(dir_, tempName, dir_, name.c_str()) != 0) return false;
    Disarm();
    return true;
  }

 private:
  void Disarm() {
    tempDirectory = -1;
    for (size_t i = 0; i < kInterruptCount; ++i)
      ::sigaction(kInterrupts[i], &beforeTemp[i], nullptr);
    armed_ = false;
  }

  int dir_;
  Descriptor fd_;
  bool armed_ = false;
};

// A regular file the user may write in a directory that refuses them a new
// file, as `>` writes it: emptied and written through the descriptor the
// kernel opened, so it keeps its mode and owner, but is left half written
// if the write fails.
bool WriteInPlace(Descriptor& out, std::string_view text, std::string& error) {
  int failure = ::ftruncate(out.get(), 0) == 0 ? 0 : errno;
  if (failure == 0) failure = WriteAll(out.get(), text.data(), text.size());
  const bool closed = out.Close();
  if (failure == 0 && !closed) failure = errno;
  if (failure == 0) return true;
  error = std::strerror(failure);
  return false;
}

// Whether `code`, from making a file in a directory, says that this user
// may not make one there, which writing an existing file does not need.
bool DirectoryRefuses(int code) { return code == EACCES || code == EPERM || code == EROFS; }

// Writes `text` into a new file in `dir` and renames it to `name` there.
// `like`, when given, is the file it replaces: its mode, and its owner and
// group as far as this process may set them, are kept, so that replacing a
// file never opens it to more users; a new file gets the mode any new file
// gets. `open`, when given, is that file open for writing, written in place
// where the directory refuses the new file.
bool WriteAndRename(int dir, const std::string& name, std::string_view text,
                    const struct stat* like, Descriptor* open, std::string& error) {
  TempFile temp(dir);
  if (!temp.Create(name)) {
    if (open && DirectoryRefuses(errno)) return WriteInPlace(*open, text, error);
    error = Reason();
    return false;
  }
  mode_t mode = 0;
  if (like) {
    // Not even root may give a file away on every system: what cannot be
    // kept is left as it is made, and the group tried alone.
    if (::fchown(temp.fd(), like->st_uid, like->st_gid) != 0) {
      (void)!::fchown(temp.fd(), static_cast<uid_t>(-1), like->st_gid);
    }
    // The permission bits only: set-user-ID and the like never pass to
    // text the program wrote.
    mode = like->st_mode & 0777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (::fchmod(temp.fd(), mode) != 0) {
    error = Reason();
    return false;
  }
  if (const int failure = WriteAll(temp.fd(), text.data(), text.size())) {
    error = std::strerror(failure);
    return false;
  }
  if (!temp.Close() || !temp.Commit(name)) {
    error = Reason();
    return false;
  }
  return true;
}

// A name that reaches nothing at all: the file is made, whole.
bool WriteNewFile(const std::string& path, std::string_view text, std::string& error) {
  std::string dir;
  std::string name;
  Split(path, dir, name);
  if (name.empty()) {
    error = std::strerror(EISDIR);
    return false;
  }
  Descriptor where(::open(dir.c_str(), kDirectoryHandle));
  if (where.get() < 0) {
    error = Reason();
    return false;
  }
  return WriteAndRename(where.get(), name, text, nullptr, nullptr, error);
}

// Where the file a path ends at lives: its directory, held open, and its
// name there.
struct Place {
  Descriptor dir;
  std::string name;
};

// The place of the file `path` ends at once its links are followed.
bool Locate(const std::string& path, Place& place, std::string& error) {
  std::string end = path;
  if (!FollowLinks(end, error)) return false;
  std::string dir;
  Split(end, dir, place.name);
  place.dir.Reset(::open(dir.c_str(), kDirectoryHandle));
  if (place.dir.get() >= 0) return true;
  error = "it was replaced while being opened";
  return false;
}

// The file the kernel made, empty, at the end of a link to nothing, at
// `place`: it goes again on every way out but Keep, memory running out
// included, so a text that cannot come leaves nothing made. Only the very
// file made, and only while still empty.
class MadeFile {
 public:
  MadeFile() = default;
  ~MadeFile() {
    struct stat named {};
    if (place_ &&
        ::fstatat(place_->dir.get(), place_->name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        SameFile(named, made_) && named.st_size == 0) {
      ::unlinkat(place_->dir.get(), place_->name.c_str(), 0);
    }
  }
  MadeFile(const MadeFile&) = delete;
  MadeFile& operator=(const MadeFile&) = delete;
  // `fd` is the file made there; nothing is held when it cannot be told.
  void Arm(const Place& place, int fd) {
    if (::fstat(fd, &made_) == 0) place_ = &place;
  }
  void Keep() { place_ = nullptr; }

 private:
  const Place* place_ = nullptr;
  struct stat made_ {};
};

// The regular file open as `out` (`st` its fstat), at `place`, is replaced.
bool ReplaceFile(const Place& place, Descriptor& out, const struct stat& st, std::string_view text,
                 std::string& error) {
  struct stat named {};
  if (::fstatat(place.dir.get(), place.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
      !SameFile(named, st)) {
    error = "it was replaced while being opened";
    return false;
  }
  return WriteAndRename(place.dir.get(), place.name, text, &st, &out, error);
}

// A FIFO or a character device cannot be replaced: the text goes through.
bool WriteThrough(Descriptor& out, std::string_view text, std::string& error) {
  const int flags = ::fcntl(out.get(), F_GETFL);
  if (flags >= 0) ::fcntl(out.get(), F_SETFL, flags & ~O_NONBLOCK);
  const int failure = WriteAll(out.get(), text.data(), text.size());
  const bool closed = out.Close();
  if (failure != 0 || !closed) {
    error = std::strerror(failure != 0 ? failure : errno);
    return false;
  }
  return true;
}

// Whether the file `st` is one of `inputs`, whose text would be lost;
// `error` then says which.
bool IsInput(const struct stat& st, const std::vector<WriteInput>& inputs, std::string& error) {
  for (const WriteInput& input : inputs) {
    struct stat in {};
    const bool standardInput = input.Path == "-";
    if ((standardInput ? ::fstat(STDIN_FILENO, &in) : ::stat(input.Path.c_str(), &in)) == 0 &&
        SameFile(in, st)) {
      error =
          "it is the same file as " + std::string(standardInput ? "" : "the input ") + input.Shown;
      return true;
    }
  }
  return false;
}

bool WriteToPath(const std::string& path, std::string_view text, std::string& error,
                 const std::vector<WriteInput>& inputs) {
  if (path == "-") {
    const int failure = WriteAll(STDOUT_FILENO, text.data(), text.size());
    if (failure == 0) return true;
    error = std::strerror(failure);
    return false;
  }
  Place place;
  MadeFile made;
  Descriptor out(::open(path.c_str(), kProbe));
  bool created = false;
  bool waited = false;
  if (out.get() < 0 && errno == ENOENT) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return WriteNewFile(path, text, error);
    // A link to nothing: the kernel makes the file it names, as `>` does,
    // or refuses as it would. Its place is found first, so that nothing
    // stands between the making and the guard that can undo it.
    if (!Locate(path, place, error)) return false;
    out.Reset(::open(path.c_str(), kProbe | O_CREAT, 0666));
    created = out.get() >= 0;
    if (created) made.Arm(place, out.get());
  } else if (out.get() < 0 && errno == ENXIO) {
    // A FIFO nobody reads yet is waited on, as `>` waits; a socket is
    // never opened.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) {
      error = kNotAFile;
      return false;
    }
    if (S_ISFIFO(st.st_mode)) {
      // O_CREAT as in the check below: the probe passed the permissions.
      out.Reset(::open(path.c_str(), O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666));
      waited = true;
      if (out.get() < 0 && errno == EACCES) {
        error = kOthersFile;
        return false;
      }
    }
    if (out.get() < 0 && !S_ISFIFO(st.st_mode)) errno = ENXIO;
  }
  if (out.get() < 0) {
    error = Refusal(path, errno);
    return false;
  }
  struct stat st {};
  if (::fstat(out.get(), &st) != 0) {
    error = Reason();
    return false;
  }
  // `>` opens with O_CREAT, which the kernel refuses for another user's file
  // or FIFO in a sticky directory (fs.protected_regular, fs.protected_fifos);
  // asked again so, it changes nothing in what exists.
  if (!created && !waited && (S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode))) {
    Descriptor again(::open(path.c_str(), kProbe | O_CREAT, 0666));
    if (again.get() < 0) {
      error = errno == EACCES ? kOthersFile : Reason();
      return false;
    }
    struct stat same {};
    if (::fstat(again.get(), &same) != 0 || !SameFile(same, st)) {
      error = "it was replaced while being opened";
      return false;
    }
  }
  if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) return WriteThrough(out, text, error);
  if (!S_ISREG(st.st_mode)) {
    error = kNotAFile;
    return false;
  }
  if (IsInput(st, inputs, error)) return false;
  // The file is replaced, not written through the descriptor, unless its
  // directory will not take the new file.
  if (!created && !Locate(path, place, error)) return false;
  if (!ReplaceFile(place, out, st, text, error)) return false;
  made.Keep();
  return true;
}

}  // namespace

bool WriteWholeFile(const std::string& path, std::string_view text, std::string& error,
                    const std::vector<WriteInput>& inputs) {
  // Caught here, so that memory running out unwinds through the guards of
  // what was made even where no caller catches it, and then goes on.
  try {
    return WriteToPath(path, text, error, inputs);
  } catch (...) {
    throw;
  }
}

const char kTextLineEnd[] = "\n";

bool IsStandardOutput(const std::string& path) {
  if (path == "-") return true;
  struct stat named {};
  struct stat out {};
  return ::stat(path.c_str(), &named) == 0 && ::fstat(1, &out) == 0 && named.st_dev == out.st_dev &&
         named.st_ino == out.st_ino;
}

}  // namespace brindle
