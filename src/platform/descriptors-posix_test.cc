#include "platform/descriptors-posix.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace brindle {
namespace {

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
