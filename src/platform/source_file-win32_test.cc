// Source files of the Windows build: read whole, any size, opened beside
// other programs.
#include "platform/platform.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/files_fixture-win32.h"
#include "support/open_source.h"

namespace brindle {
namespace {

using test::Win32Files;

TEST_F(Win32Files, ReadsTheWholeFileInBlocks) {
  std::string bytes(300000, 'x');
  bytes[0] = '\r';
  bytes[1] = '\n';
  bytes[2] = '\x1a';  // no text-mode end of file
  Write("big.c", bytes);
  SourceFile file;
  OpenSource(file, At("big.c"));
  EXPECT_EQ(file.CurrentSize(), 300000);
  std::string read;
  char buffer[65536];
  while (size_t got = file.Read(buffer, sizeof buffer)) read.append(buffer, got);
  EXPECT_EQ(read, bytes);
}

// Sizes are 64-bit: a file past 4 GiB (sparse, so it costs no disk) shows its
// whole size.
TEST_F(Win32Files, FilesLargerThan4GiB) {
  Write("huge.c", "");
  HANDLE file =
      ::CreateFileA(At("huge.c").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD ignored = 0;
  ::DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
  LARGE_INTEGER end;
  end.QuadPart = (int64_t{5} << 30) + 3;
  ASSERT_TRUE(::SetFilePointerEx(file, end, nullptr, FILE_BEGIN));
  ASSERT_TRUE(::SetEndOfFile(file));
  ::CloseHandle(file);
  SourceFile source;
  OpenSource(source, At("huge.c"));
  EXPECT_EQ(source.CurrentSize(), (int64_t{5} << 30) + 3);
}

TEST_F(Win32Files, OpenFailuresCarryThePlatformCode) {
  Write("held.c", "x;\n");
  SourceFile file;
  try {
    OpenSource(file, At("missing.c"));
    ADD_FAILURE() << "opened a missing file";
  } catch (const InOutError& error) {
    EXPECT_EQ(error.code, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(error.site, FailSite::SourceOpen);
  }
  HANDLE exclusive =
      ::CreateFileA(At("held.c").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(exclusive, INVALID_HANDLE_VALUE);
  try {
    OpenSource(file, At("held.c"));
    ADD_FAILURE() << "opened a file held exclusively";
  } catch (const InOutError& error) {
    EXPECT_EQ(error.code, ERROR_SHARING_VIOLATION);
  }
  ::CloseHandle(exclusive);
  // Read and write sharing: a file another program is writing still opens.
  HANDLE writer =
      ::CreateFileA(At("held.c").c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  OpenSource(file, At("held.c"));
  EXPECT_EQ(file.CurrentSize(), 3);
  file.Close();
  ::CloseHandle(writer);
}

}  // namespace
}  // namespace brindle
