/*
 * Writes files through WriteWholeFile and reads them back through a plain stream as well as
 * ReadWholeFile, so the writer is also checked independently. Counting the fixture directory's
 * entries exposes leftover temporary files. Failure cases check the false result and the error
 * text.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/whole_file.h"
#include "support/temp_tree.h"

namespace brindle {
namespace {
namespace fs = std::filesystem;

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
  // The missing parent passes as a new file until mkstemp fails with ENOENT.
  EXPECT_FALSE(WriteWholeFile((dir_ / "missing" / "brindle.html").string(), "page", error));
  EXPECT_EQ(error, "No such file or directory");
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
