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

namespace brindle {
namespace {

class Scratch {
 public:
  Scratch() {
    char path[] = "/tmp/brindle-unit-XXXXXX";
    if (::mkdtemp(path)) path_ = path;
  }
  ~Scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string At(const std::string& name) const { return path_ + "/" + name; }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(At(name), std::ios::binary) << bytes;
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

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
  Scratch dir;
  dir.Write("file.c", "x;\n");
  dir.Write("gone.c", "x;\n");
  // Listed, then removed before the walk comes to open it.
  ASSERT_EQ(ListFiles(dir.path(), "gone.c").size(), 1u);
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
  Scratch dir;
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
  Scratch dir;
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

// A path far longer than PATH_MAX, reached from the top rather than from
// the directory listed last: tested, listed and opened like a short one.
TEST(SourceFile, PathsLongerThanPathMax) {
  Scratch dir;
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
  EXPECT_EQ(ListFiles(path, "*.c"), std::vector<std::string>{"deep.c"});
  source.Open(path + "/deep.c");
  EXPECT_EQ(source.Size(), 3);
  source.Close();
  // The tree is too deep for a path-based removal.
  EXPECT_EQ(std::system(("rm -rf '" + dir.path() + "'/*").c_str()), 0);
}

}  // namespace
}  // namespace brindle
