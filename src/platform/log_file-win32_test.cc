// The log of the Windows build.
#include "platform/platform.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/files_fixture-win32.h"

namespace brindle {
namespace {

using test::Win32Files;

TEST_F(Win32Files, LogIsReadableWhileItIsWritten) {
  LogFile log;
  log.Create(At("brindle.log").c_str());
  log.Write("line\r\n", 6);
  // The log's handle is still open for writing, so this open succeeds only if the reader shares
  // writing and Create shared reading.
  HANDLE reader =
      ::CreateFileA(At("brindle.log").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  char buffer[16];
  DWORD got = 0;
  // Nothing has been flushed or closed yet: the six bytes are there because Write hands them to
  // the system at once.
  ASSERT_TRUE(::ReadFile(reader, buffer, sizeof buffer, &got, nullptr));
  EXPECT_EQ(std::string(buffer, got), "line\r\n");
  ::CloseHandle(reader);
  log.Close();
}

}  // namespace
}  // namespace brindle
