#include <pthread.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "platform/whole_file.h"
#include "support/temp_tree.h"

// Memory that runs out on cue: while an AllocationsFail lives, its `n`
// allocations succeed and every one after them fails, as memory once gone
// stays gone. Only new is replaced: the library's delete frees what malloc
// gave. The sanitizers keep their own allocator, so there it never fails.
namespace {
long allocationsLeft = -1;  // -1: none fails
}  // namespace

#ifndef __SANITIZE_ADDRESS__
void* operator new(size_t size) {
  if (allocationsLeft == 0) throw std::bad_alloc();
  if (allocationsLeft > 0) --allocationsLeft;
  if (void* p = std::malloc(size > 0 ? size : 1)) return p;
  throw std::bad_alloc();
}
#endif

namespace brindle {
namespace {
namespace fs = std::filesystem;

struct AllocationsFail {
  explicit AllocationsFail(long n) { allocationsLeft = n; }
  ~AllocationsFail() { allocationsLeft = -1; }
};

// WriteWholeFile of "page" to `path` with `n` allocations left, where
// nothing catches what it throws: on a thread of its own, whose start no
// handler wraps, as in a program without one.
void WriteWithNoHandler(const std::string& path, long n) {
  struct Write {
    const std::string& path;
    long n;
  } write{path, n};
  pthread_t thread;
  auto run = [](void* arg) -> void* {
    const Write& w = *static_cast<Write*>(arg);
    std::string error;
    AllocationsFail fail(w.n);
    WriteWholeFile(w.path, "page", error);
    return nullptr;
  };
  if (pthread_create(&thread, nullptr, run, &write) == 0) pthread_join(thread, nullptr);
}

class WholeFileTest : public testing::Test {
 protected:
  std::string Read(const std::string& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Counts dot names too, so a leftover ".brindle.html.XXXXXX" would show; sub-directories are not
  // entered.
  size_t Entries() { return static_cast<size_t>(std::distance(fs::directory_iterator(dir_), {})); }
  test::TempTree tree_;
  // Initialised from tree_, so it must stay declared after it.
  fs::path dir_{tree_.path()};
};

TEST_F(WholeFileTest, WritesWholeAndReplaces) {
  std::string error;
  const std::string path = (dir_ / "brindle.html").string();
  ASSERT_TRUE(WriteWholeFile(path, "first", error)) << error;
  // Longer than four 65536-byte read blocks (262144), so reading it back has to join several.
  ASSERT_TRUE(WriteWholeFile(path, std::string(300000, 'x'), error)) << error;
  EXPECT_EQ(Read("brindle.html"), std::string(300000, 'x'));
  EXPECT_EQ(Entries(), 1u);  // no temporary file left beside it
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // umask can only be read by setting it, hence the immediate restore.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  // With mask 022 this is 0644, not mkstemp's 0600.
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);

  std::string text;
  ASSERT_TRUE(ReadWholeFile(path, text, error)) << error;
  EXPECT_EQ(text, std::string(300000, 'x'));
}

// A page that cannot take the old one's place leaves it, and nothing else.
TEST_F(WholeFileTest, FailureLeavesTheOldFile) {
  std::string error;
  fs::create_directory(dir_ / "taken");
  fs::create_directory(dir_ / "taken" / "inside");
  EXPECT_FALSE(WriteWholeFile((dir_ / "taken").string(), "page", error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(fs::is_directory(dir_ / "taken" / "inside"));
  EXPECT_EQ(Entries(), 1u);
  EXPECT_FALSE(WriteWholeFile((dir_ / "missing" / "brindle.html").string(), "page", error));
  EXPECT_EQ(error, "No such file or directory");
  // A link to nothing, whose file the kernel makes empty before the page
  // is written beside it: that file goes again when the page cannot come
  // (here its temporary name would be too long).
  const std::string longName(250, 'n');
  fs::create_symlink(longName, dir_ / "link.html");
  EXPECT_FALSE(WriteWholeFile((dir_ / "link.html").string(), "page", error));
  EXPECT_EQ(error, "File name too long");
  EXPECT_FALSE(fs::exists(dir_ / longName));
  EXPECT_EQ(Entries(), 2u);
}

// Memory running out at any allocation of a write, whether a caller
// catches it or none does and the program ends, leaves the directory as it
// was: the old file, no temporary file, and no empty file made at the end of
// a link to nothing.
TEST_F(WholeFileTest, MemoryRunningOutLeavesNothingMade) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the sanitizers' allocator does not run out on cue";
#endif
  // Names longer than a string holds without allocating.
  const std::string target = "the-page-the-link-leads-to.html";
  const struct {
    const char* what;
    std::string name;  // written through
    std::string old;   // its text before, "" for none
  } cases[] = {
      {"a file replaced", "an-old-page-to-replace.html", "old"},
      {"a new file", "a-new-page-made-here.html", ""},
      {"a link to nothing", "a-link-to-nothing.html", ""},
  };
  for (const auto& c : cases) {
    for (const fs::directory_entry& e : fs::directory_iterator(dir_)) fs::remove(e.path());
    if (!c.old.empty()) std::ofstream(dir_ / c.name) << c.old;
    if (c.what[2] == 'l') fs::create_symlink(target, dir_ / c.name);
    const std::string path = (dir_ / c.name).string();
    const std::vector<std::string> before = tree_.Names();
    for (long n = 0;; ++n) {
      std::string error;
      bool written = false;
      bool threw = false;
      {
        AllocationsFail fail(n);
        try {
          written = WriteWholeFile(path, "page", error);
        } catch (const std::bad_alloc&) {
          threw = true;
        }
      }
      if (!threw) {
        EXPECT_TRUE(written) << c.what << ": " << error;
        break;
      }
      EXPECT_EQ(tree_.Names(), before) << c.what << ", allocation " << n << " failing";
      EXPECT_DEATH(WriteWithNoHandler(path, n), "bad_alloc") << c.what;
      EXPECT_EQ(tree_.Names(), before) << c.what << ", allocation " << n << " failing, uncaught";
      if (!c.old.empty()) {
        EXPECT_EQ(Read(c.name), c.old) << c.what;
      }
    }
    EXPECT_EQ(Read(c.what[2] == 'l' ? target : c.name), "page") << c.what;
  }
}

// A file replaced keeps its mode, never widened by the umask, and (for root)
// its owner and group; set-user-ID and set-group-ID do not pass to the new
// text.
TEST_F(WholeFileTest, ReplacedFileKeepsItsModeAndOwner) {
  const bool root = ::geteuid() == 0;
  const struct {
    mode_t before;
    mode_t after;
    bool givenAway;  // owned by another user and group (needs root)
  } cases[] = {
      {0600, 0600, false}, {0640, 0640, false},  {0604, 0604, false}, {0755, 0755, false},
      {0444, 0444, false}, {04755, 0755, false}, {0660, 0660, true},  {02640, 0640, true},
  };
  const std::string path = (dir_ / "page.html").string();
  for (const auto& c : cases) {
    if (c.givenAway && !root) continue;
    fs::remove(path);
    std::ofstream(path) << "the old page";
    if (c.givenAway) {
      ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    }
    ASSERT_EQ(::chmod(path.c_str(), c.before), 0);
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    std::string error;
    ASSERT_TRUE(WriteWholeFile(path, "page", error)) << std::oct << c.before << ": " << error;
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, c.after) << std::oct << c.before;
    EXPECT_EQ(after.st_uid, before.st_uid) << std::oct << c.before;
    EXPECT_EQ(after.st_gid, before.st_gid) << std::oct << c.before;
    EXPECT_NE(after.st_ino, before.st_ino) << "written in place, not replaced";
    EXPECT_EQ(Read("page.html"), "page");
    EXPECT_EQ(Entries(), 1u);
  }
}

// A signal that stops the program in the middle of the write removes the
// new file; the old one stays as it was. The child is traced so that the
// signal is sent exactly while the new file exists, before it is renamed.
TEST_F(WholeFileTest, SignalDuringTheWriteLeavesNoTemporaryFile) {
  const std::string path = (dir_ / "page.html").string();
  const std::string text(1 << 20, 'x');
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    std::ofstream(path) << "the old page";
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(77);
      ::raise(SIGSTOP);
      std::string error;
      ::_exit(WriteWholeFile(path, text, error) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "no ptrace here";
    ASSERT_TRUE(WIFSTOPPED(status));
    // ptrace takes its options and the signal to pass on as its data pointer.
    const intptr_t options = PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL;
    ::ptrace(PTRACE_SETOPTIONS, pid, nullptr,
             reinterpret_cast<void*>(options));  // NOLINT(performance-no-int-to-ptr)
    bool sent = false;
    intptr_t deliver = 0;
    for (;;) {
      void* const data = reinterpret_cast<void*>(deliver);  // NOLINT(performance-no-int-to-ptr)
      ASSERT_EQ(::ptrace(PTRACE_SYSCALL, pid, nullptr, data), 0);
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      if (!WIFSTOPPED(status)) break;
      deliver = 0;
      if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
        deliver = WSTOPSIG(status);  // a signal on its way to the child
      } else if (!sent && Entries() == 2) {
        ::kill(pid, signal);
        sent = true;
      }
    }
    EXPECT_TRUE(sent) << signal;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal << " " << status;
    EXPECT_EQ(Entries(), 1u) << "a temporary file left after " << signal;
    EXPECT_EQ(Read("page.html"), "the old page");
  }
}

TEST_F(WholeFileTest, ReadFailures) {
  std::string text;
  std::string error;
  EXPECT_FALSE(ReadWholeFile((dir_ / "none.log").string(), text, error));
  EXPECT_EQ(error, "No such file or directory");
  EXPECT_FALSE(ReadWholeFile(dir_.string(), text, error));
  EXPECT_EQ(error, "Is a directory");
}

}  // namespace
}  // namespace brindle
