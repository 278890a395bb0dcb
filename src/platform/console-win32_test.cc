// The failure report's texts and the program's name in the Windows build.
#include "platform/platform.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace brindle {
namespace {

TEST(Win32ErrorText, CodesOfTheFailureReport) {
  const struct {
    int code;
    const char* text;
  } cases[] = {
      {ERROR_FILE_NOT_FOUND, "File not found"},
      {ERROR_PATH_NOT_FOUND, "Invalid filename"},
      {ERROR_TOO_MANY_OPEN_FILES, "Too many open files"},
      {ERROR_ACCESS_DENIED, "File access denied"},
      {kReadBeyondEnd, "Read beyond end of file"},
      {kDiskFull, "Disk full"},
      // The system's codes of the same numbers are the system's errors.
      {ERROR_TOO_MANY_SEMAPHORES, "I/O error 100"},
      {ERROR_EXCL_SEM_ALREADY_OWNED, "I/O error 101"},
      {ERROR_SEM_USER_LIMIT, "I/O error 106"},
      {ERROR_SHARING_VIOLATION, "I/O error 32"},
      {ERROR_NO_DATA, "I/O error 232"},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorText(c.code), c.text) << c.code;
}

TEST(Win32ProgramFileName, TheModuleWithoutItsDirectory) {
  EXPECT_EQ(ProgramFileName("ignored"), "brindle_platform_test.exe");
}

}  // namespace
}  // namespace brindle
