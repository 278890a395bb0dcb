// Paths of any length, as every file of the POSIX build opens them, and the
// one way every writer writes.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/descriptors-posix.h"
#include "platform/platform.h"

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

// The pipe's write end made non-blocking and filled, as a caller may hand
// it over: WriteAll waits for a slow reader and loses nothing.
TEST(WriteAll, WaitsOutAFullNonBlockingPipe) {
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  ASSERT_EQ(::fcntl(ends[1], F_SETFL, O_NONBLOCK), 0);
  std::string filling;
  while (::write(ends[1], "#", 1) == 1) filling += '#';
  std::string got;
  std::thread reader([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    char buffer[1000];
    for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;) {
      got.append(buffer, static_cast<size_t>(n));
    }
  });
  std::string text(1 << 20, 'x');
  for (size_t i = 0; i < text.size(); i += 4093) text[i] = static_cast<char>('a' + i % 26);
  size_t done = 0;
  EXPECT_EQ(WriteAll(ends[1], text.data(), text.size(), &done), 0);
  EXPECT_EQ(done, text.size());
  ::close(ends[1]);
  reader.join();
  ::close(ends[0]);
  EXPECT_TRUE(got == filling + text)
      << got.size() << " bytes, expected " << filling.size() + text.size();
}

// A reader that went away is a failure with its errno, and how much went
// out before it.
TEST(WriteAll, ClosedReaderIsAFailure) {
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  ::close(ends[0]);
  struct sigaction ignore {};
  struct sigaction before {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &before);
  size_t done = 1;
  EXPECT_EQ(WriteAll(ends[1], "text", 4, &done), EPIPE);
  EXPECT_EQ(done, 0u);
  EXPECT_THROW(WriteAllOrThrow(ends[1], "text", 4, FailSite::LogWrite), InOutError);
  ::sigaction(SIGPIPE, &before, nullptr);
  ::close(ends[1]);
}

}  // namespace
}  // namespace brindle
