// The directory cursor of the Windows build: what a listing leaves out.
#include "platform/platform.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/files_fixture-win32.h"

namespace brindle {
namespace {

using test::FilesIn;
using test::Strings;
using test::SubdirectoriesOf;
using test::Win32Files;

// hidden.c, system.c and dir.c match the pattern and are dropped by their attributes, while a.h is
// not found by the search at all. Read-only is not among the attributes that exclude a file.
TEST_F(Win32Files, FilesLeaveOutDirectoriesHiddenAndSystemEntries) {
  Write("a.c", "");
  Write("hidden.c", "", FILE_ATTRIBUTE_HIDDEN);
  Write("system.c", "", FILE_ATTRIBUTE_SYSTEM);
  Write("readonly.c", "", FILE_ATTRIBUTE_READONLY);
  Write("a.h", "");
  MakeDir("dir.c");
  Strings names = FilesIn(At(""), "*.c");
  // Names come in the platform's order, so they are sorted before comparing.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (Strings{"a.c", "readonly.c"}));
}

TEST_F(Win32Files, SubdirectoriesWithoutDotHiddenOrSystem) {
  MakeDir("lib");
  MakeDir("old.src");
  MakeDir("hid", FILE_ATTRIBUTE_HIDDEN);
  MakeDir("sys", FILE_ATTRIBUTE_SYSTEM);
  MakeDir("src");
  // A file without an extension also matches the "*." search; only the missing directory attribute
  // keeps it out.
  Write("noext", "");
  Strings names = SubdirectoriesOf(At(""));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (Strings{"lib", "src"}));
}

TEST_F(Win32Files, DirectoryTest) {
  Write("a.c", "");
  MakeDir("lib");
  EXPECT_TRUE(IsDirectory(At("lib")));
  EXPECT_TRUE(IsDirectory(At("lib\\")));
  EXPECT_FALSE(IsDirectory(At("a.c")));
  EXPECT_FALSE(IsDirectory(At("nowhere")));
  // An empty path is answered before the system is asked.
  EXPECT_FALSE(IsDirectory(""));
}

}  // namespace
}  // namespace brindle
