#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "platform/input_file.h"
#include "support/temp_tree.h"

namespace brindle {
namespace {

// What Open and Read make of a file, a block of `block` bytes at a time.
std::string ReadAll(const std::string& path, size_t block, std::string& error) {
  InputFile file;
  if (!file.Open(path, error)) return "<refused>";
  std::string text;
  std::string buffer(block, '\0');
  for (size_t got = 0; file.Read(&buffer[0], block, got, error) && got > 0;)
    text.append(buffer, 0, got);
  return text;
}

TEST(InputFile, FilesReadToTheirEndOrRefused) {
  test::TempTree tree;
  tree.Write("report.log", std::string(100000, 'r'));
  tree.Write("empty.log", "");
  tree.MakeDir("dir");
  const struct {
    std::string name;
    std::string text;
    std::string error;
  } cases[] = {
      {"report.log", std::string(100000, 'r'), ""},
      {"empty.log", "", ""},
      {"dir", "<refused>", "Is a directory"},
      {"none.log", "<refused>", "No such file or directory"},
  };
  for (const auto& c : cases) {
    for (size_t block : {size_t{1} << 16, size_t{3}}) {
      std::string error;
      EXPECT_EQ(ReadAll(tree.At(c.name), block, error), c.text) << c.name;
      EXPECT_EQ(error, c.error) << c.name;
    }
  }
}

// A read hands over what has arrived, without waiting for a whole block:
// the reader looks at a pipe's first bytes while its writer goes on.
TEST(InputFile, ReadGivesWhatHasArrived) {
  test::TempTree tree;
  tree.Fifo("pipe");
  std::atomic<bool> read{false};
  std::atomic<bool> closed{false};
  std::thread writer([&] {
    const int fd = ::open(tree.At("pipe").c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return;
    if (::write(fd, "y\n", 2) != 2) ADD_FAILURE() << "write";
    // Held open until the reader has had its two bytes (or five seconds):
    // a read that waited for a whole block would return only at the close.
    for (int i = 0; i < 5000 && !read; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    closed = true;
    ::close(fd);
  });
  InputFile file;
  std::string error;
  ASSERT_TRUE(file.Open(tree.At("pipe"), error)) << error;
  char buffer[65536];
  size_t got = 0;
  EXPECT_TRUE(file.Read(buffer, sizeof buffer, got, error)) << error;
  EXPECT_FALSE(closed);
  read = true;
  EXPECT_EQ(std::string(buffer, got), "y\n");
  writer.join();
}

}  // namespace
}  // namespace brindle
