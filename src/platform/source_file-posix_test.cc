// Source files that fight back, below the walk: gone after the listing, a
// path through a file, a name too long, a file that changes after its
// opening; and the descriptors the walk may use to open files ahead.
#include "platform/platform.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/descriptor_limit_fixture-posix.h"
#include "support/open_source.h"
#include "support/temp_tree.h"

namespace brindle {
namespace {

using test::DescriptorLimit;
using test::FreeBelow;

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

// The descriptors a run holds: those it was started with and the log's.
// The files opened ahead take only what is free beside them, less the
// walk's own three, and never more than 32.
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
}  // namespace
}  // namespace brindle
