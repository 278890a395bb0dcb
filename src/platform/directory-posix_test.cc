// The directory cursor: the walk's steps down and up, and a listing when
// descriptors run short.
#include "platform/platform.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <functional>
#include <string>
#include <vector>

#include "platform/descriptor_limit_fixture-posix.h"
#include "support/temp_tree.h"

namespace brindle {
namespace {

using test::DescriptorLimit;
using test::FreeBelow;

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
  // In the system's order: the walk puts them in its own.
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
