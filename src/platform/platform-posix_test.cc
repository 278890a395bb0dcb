// Source files that fight back, below the walk: gone after the listing, a
// path through a file, a name too long, a file that ends before its size.
#include "platform/platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_tree.h"

namespace brindle {
namespace {

InOutError OpenFailure(const std::string& path) {
  SourceFile file;
  try {
    file.Open(path);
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

// Only what was there at opening is read: a file cut short afterwards reads
// fewer bytes than its size, which the counting reports as a failure.
TEST(SourceFile, FileCutShortAfterOpeningReadsLess) {
  test::TempTree dir;
  dir.Write("f.c", std::string(1000, 'x'));
  SourceFile file;
  file.Open(dir.At("f.c"));
  ASSERT_EQ(::truncate(dir.At("f.c").c_str(), 10), 0);
  EXPECT_EQ(file.Size(), 1000);
  char buffer[4096];
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 10u);
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 0u);
}

TEST(SourceFile, FailedReadCarriesItsErrorAndSite) {
  test::TempTree dir;
  SourceFile file;
  // A directory opens read-only, but reading it fails.
  file.Open(dir.path());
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
  EXPECT_EQ(dir.ListSubdirectories(), (Strings{"a", "away"}));
  dir.Enter("a");
  EXPECT_EQ(dir.Path(), top.At("a"));
  EXPECT_EQ(dir.ListFiles("*.c"), Strings{"x.c"});
  dir.Enter("b");
  EXPECT_EQ(dir.ListFiles("*.c"), Strings{"y.c"});
  dir.Leave();
  EXPECT_EQ(dir.Path(), top.At("a"));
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
  EXPECT_EQ(dir.Path(), top.At("a"));
  EXPECT_EQ(dir.ListFiles("*.c"), Strings{"x.c"});
  SourceFile file;
  file.Open(dir, "x.c");
  EXPECT_EQ(file.Size(), 0);
  dir.Leave();
  EXPECT_EQ(dir.Path(), top.path());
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
  SourceFile source;
  source.Open(path + "/deep.c");
  EXPECT_EQ(source.Size(), 3);
  source.Close();
  Directory deep;
  deep.Open(path);
  EXPECT_EQ(deep.ListFiles("*.c"), std::vector<std::string>{"deep.c"});
  source.Open(path + "/deep.c");
  EXPECT_EQ(source.Size(), 3);
  source.Close();
  // The tree is too deep for a path-based removal.
  EXPECT_EQ(std::system(("rm -rf '" + dir.path() + "'/*").c_str()), 0);
}

}  // namespace
}  // namespace brindle
