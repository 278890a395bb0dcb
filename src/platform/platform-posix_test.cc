// Source files that fight back, below the walk: gone after the listing, a
// path through a file, a name too long, a file that changes after its
// opening; and the descriptors the walk may use to open files ahead.
#include "platform/platform.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/open_source.h"
#include "support/temp_tree.h"

namespace brindle {
namespace {

InOutError OpenFailure(const std::string& path) {
  SourceFile file;
  try {
    OpenSource(file, path);
  } catch (const InOutError& error) {
    return error;
  }
  ADD_FAILURE() << path << " was opened";
  return InOutError{0, FailSite::LogCreate};
}

TEST(SourceFile, FailedOpensGiveTheirErrorTexts) {
  test::TempTree dir;
  dir.Write("file.c", "x;\n");
  dir.Write("gone.c", "x;\n");
  // Listed, then removed before the walk comes to open it.
  Directory listed;
  listed.Open(dir.path());
  ASSERT_EQ(listed.ListFiles("gone.c").size(), 1u);
  ASSERT_EQ(::unlink(dir.At("gone.c").c_str()), 0);
  struct Case {
    std::string path;
    int code;
    const char* text;
  } cases[] = {
      {dir.At("gone.c"), ENOENT, "File not found"},
      {dir.At("file.c/x.c"), ENOTDIR, "Invalid filename"},
      {dir.At(std::string(300, 'n') + ".c"), ENAMETOOLONG, "Invalid filename"},
  };
  for (const Case& c : cases) {
    InOutError error = OpenFailure(c.path);
    EXPECT_EQ(error.code, c.code) << c.path;
    EXPECT_EQ(error.site, FailSite::SourceOpen) << c.path;
    EXPECT_EQ(ErrorText(error.code), c.text) << c.path;
  }
}

// A file opened ahead of its turn is measured at its turn: the size to read
// follows the file as it grows or shrinks after the opening. A file cut short
// while it is read reads fewer bytes, which the counting reports.
TEST(SourceFile, SizeIsTakenWhenAskedNotAtOpening) {
  test::TempTree dir;
  dir.Write("f.c", std::string(1000, 'x'));
  SourceFile file;
  OpenSource(file, dir.At("f.c"));
  dir.Write("f.c", std::string(3000, 'y'));
  EXPECT_EQ(file.CurrentSize(), 3000);
  ASSERT_EQ(::truncate(dir.At("f.c").c_str(), 10), 0);
  EXPECT_EQ(file.CurrentSize(), 10);
  char buffer[4096];
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 10u);
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 0u);
}

TEST(SourceFile, FailedReadCarriesItsErrorAndSite) {
  test::TempTree dir;
  SourceFile file;
  // A directory opens read-only, but reading it fails.
  OpenSource(file, dir.path());
  char buffer[16];
  try {
    file.Read(buffer, sizeof buffer);
    ADD_FAILURE() << "a directory was read";
  } catch (const InOutError& error) {
    EXPECT_EQ(error.code, EISDIR);
    EXPECT_EQ(error.site, FailSite::SourceRead);
    EXPECT_EQ(ErrorText(error.code), "File access denied");
  }
}

// The walk's steps down and up, and the ways back up when the way down
// failed or the tree moved meanwhile: each ends in the directory above,
// listing what it holds.
TEST(Directory, EnterAndLeave) {
  test::TempTree top;
  ASSERT_EQ(::mkdir(top.At("a").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(top.At("a/b").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(top.At("away").c_str(), 0755), 0);
  top.Write("t.c", "");
  top.Write("a/x.c", "");
  top.Write("a/b/y.c", "");
  using Strings = std::vector<std::string>;

  Directory dir;
  dir.Open(top.path());
  Strings subdirs = dir.ListSubdirectories();
  std::sort(subdirs.begin(), subdirs.end());
  EXPECT_EQ(subdirs, (Strings{"a", "away"}));
  dir.Enter("a");
  EXPECT_EQ(dir.ListFiles("*.c"), Strings{"x.c"});
  dir.Enter("b");
  EXPECT_EQ(dir.ListFiles("*.c"), Strings{"y.c"});
  dir.Leave();
  EXPECT_EQ(dir.ListFiles("*.c"), Strings{"x.c"});

  // A name that is gone by the time it is entered lists nothing, nor does
  // one that has become a link to a directory.
  top.Link("a/link", ".");
  dir.Enter("link");
  EXPECT_EQ(dir.ListFiles("*.c"), Strings{});
  dir.Leave();
  dir.Enter("gone");
  EXPECT_EQ(dir.ListFiles("*.c"), Strings{});
  EXPECT_EQ(dir.ListSubdirectories(), Strings{});
  dir.Leave();
  EXPECT_EQ(dir.ListFiles("*.c"), Strings{"x.c"});

  // b moved out from under a while the walk is in it: ".." now leads
  // elsewhere, and the way back up is by the path.
  dir.Enter("b");
  ASSERT_EQ(::rename(top.At("a/b").c_str(), top.At("away/b").c_str()), 0);
  dir.Leave();
  EXPECT_EQ(dir.ListFiles("*.c"), Strings{"x.c"});
  SourceFile file;
  file.Open(dir, "x.c");
  EXPECT_EQ(file.CurrentSize(), 0);
  dir.Leave();
  EXPECT_EQ(dir.ListFiles("*.c"), Strings{"t.c"});
}

// A path far longer than PATH_MAX, reached from the top rather than from
// the directory listed last: tested, listed and opened like a short one.
TEST(SourceFile, PathsLongerThanPathMax) {
  test::TempTree dir;
  const std::string name(200, 'd');
  std::string path = dir.path();
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  for (int i = 0; i < 30; ++i) {
    ASSERT_EQ(::mkdirat(fd, name.c_str(), 0755), 0);
    int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(fd);
    ASSERT_GE(next, 0);
    fd = next;
    path += "/" + name;
  }
  int file = ::openat(fd, "deep.c", O_WRONLY | O_CREAT, 0644);
  ASSERT_EQ(::write(file, "x;\n", 3), 3);
  ::close(file);
  ::close(fd);
  ASSERT_GT(path.size(), 6000u);

  EXPECT_TRUE(IsDirectory(path));
  Directory deep;
  deep.Open(path);
  EXPECT_EQ(deep.ListFiles("*.c"), std::vector<std::string>{"deep.c"});
  SourceFile source;
  source.Open(deep, "deep.c");
  EXPECT_EQ(source.CurrentSize(), 3);
  source.Close();
  // The tree is too deep for a path-based removal.
  EXPECT_EQ(std::system(("rm -rf '" + dir.path() + "'/*").c_str()), 0);
}

// The descriptors a run holds: those it was started with and the log's.
// The files opened ahead take only what is free beside them, less the
// walk's own three, and never more than 32.
class DescriptorLimit {
 public:
  explicit DescriptorLimit(rlim_t soft) {
    ::getrlimit(RLIMIT_NOFILE, &saved_);
    struct rlimit lowered = saved_;
    lowered.rlim_cur = soft;
    ok_ = ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
  }
  ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
  bool ok() const { return ok_; }

 private:
  struct rlimit saved_ {};
  bool ok_ = false;
};

// How many descriptor numbers below `limit` are free now.
size_t FreeBelow(int limit) {
  size_t free = 0;
  for (int fd = 0; fd < limit; ++fd) free += ::fcntl(fd, F_GETFD) < 0 ? 1 : 0;
  return free;
}

TEST(FilesToOpenAhead, CountsTheDescriptorsInUse) {
  const int base = 64;
  std::vector<int> held;
  const size_t freeAtStart = FreeBelow(base);
  ASSERT_GT(freeAtStart, 40u) << "the test runner holds too many descriptors";
  DescriptorLimit limit(base);
  ASSERT_TRUE(limit.ok());
  EXPECT_EQ(FilesToOpenAhead(), 32u);
  struct Case {
    size_t leftFree;
    size_t ahead;
  } cases[] = {{36, 32}, {35, 32}, {20, 17}, {4, 1}, {3, 0}, {1, 0}, {0, 0}};
  for (const Case& c : cases) {
    while (FreeBelow(base) > c.leftFree) held.push_back(::dup(0));
    while (FreeBelow(base) < c.leftFree) {
      ::close(held.back());
      held.pop_back();
    }
    EXPECT_EQ(FilesToOpenAhead(), c.ahead) << c.leftFree << " free";
  }
  for (int fd : held) ::close(fd);
}

// With no descriptor left, a directory cannot be listed: that ends the run
// with "Too many open files" rather than listing nothing; so does the check
// that the root exists. A directory that cannot be opened for any other
// reason still lists nothing.
TEST(Directory, NoDescriptorLeftIsAFailureNotAnEmptyDirectory) {
  test::TempTree top;
  top.Write("a.c", "x;\n");
  ASSERT_EQ(::mkdir(top.At("sub").c_str(), 0755), 0);
  top.Write("sub/b.c", "x;\n");
  Directory dir;
  dir.Open(top.path());
  std::vector<int> held;
  {
    DescriptorLimit limit(64);
    ASSERT_TRUE(limit.ok());
    while (FreeBelow(64) > 0) held.push_back(::dup(0));
    struct Case {
      const char* what;
      std::function<void()> run;
      FailSite site;
    } cases[] = {
        {"listing the directory held", [&] { dir.ListFiles("*.c"); }, FailSite::DirectoryList},
        {"entering one",
         [&] {
           dir.Enter("sub");
           dir.ListFiles("*.c");
         },
         FailSite::DirectoryList},
        {"the root check", [&] { IsDirectory(top.path()); }, FailSite::RootCheck},
    };
    for (const Case& c : cases) {
      try {
        c.run();
        ADD_FAILURE() << c.what << " did not fail";
      } catch (const InOutError& error) {
        EXPECT_EQ(ErrorText(error.code), "Too many open files") << c.what;
        EXPECT_EQ(error.site, c.site) << c.what;
      }
    }
    for (int fd : held) ::close(fd);
  }
  // Descriptors again: the way back up and the listings work as before.
  dir.Leave();
  EXPECT_EQ(dir.ListFiles("*.c"), std::vector<std::string>{"a.c"});
  dir.Enter("gone");
  EXPECT_EQ(dir.ListFiles("*.c"), std::vector<std::string>{});
}

}  // namespace
}  // namespace brindle
