// Paths of any length, as every file of the POSIX build opens them.
#include "platform/platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/temp_tree.h"

namespace brindle {
namespace {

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
}  // namespace
}  // namespace brindle
