// Paths of any length, as every file of the Windows build opens them.
#include "platform/platform.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/files_fixture-win32.h"
#include "support/open_source.h"

namespace brindle {
namespace {

using test::FilesIn;
using test::Strings;
using test::SubdirectoriesOf;
using test::Win32Files;

// The ANSI services stop at 260 characters; a deep tree goes on.
TEST_F(Win32Files, PathsLongerThanTheAnsiLimit) {
  std::string deep;
  for (char c : {'a', 'b', 'c'}) {
    deep += (deep.empty() ? "" : "\\") + std::string(120, c);
    MakeDir(deep);
  }
  Write(deep + "\\x.c", "x;\n");
  MakeDir(deep + "\\sub");
  ASSERT_GE(At(deep).size(), 360u);
  EXPECT_TRUE(IsDirectory(At(deep)));
  EXPECT_EQ(FilesIn(At(deep), "*.c"), (Strings{"x.c"}));
  EXPECT_EQ(SubdirectoriesOf(At(deep)), (Strings{"sub"}));
  SourceFile file;
  OpenSource(file, At(deep) + "\\x.c");
  char buffer[8];
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 3u);
  // Relative to the working directory too, with a doubled separator.
  char cwd[MAX_PATH];
  ::GetCurrentDirectoryA(MAX_PATH, cwd);
  ASSERT_TRUE(::SetCurrentDirectoryA(At("").c_str()));
  EXPECT_EQ(FilesIn(".\\\\" + deep, "*.c"), (Strings{"x.c"}));
  ::SetCurrentDirectoryA(cwd);
}

}  // namespace
}  // namespace brindle
