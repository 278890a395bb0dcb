/*
 * Checks the Windows side of the platform layer against the real system: error texts, name
 * collation, listings, file reads and sizes, sharing between handles and paths past the ANSI
 * limit. The first tests need no files; the rest run in a fixture that creates one scratch
 * directory per test and deletes the tree afterwards. Its helpers build that tree through wide
 * calls of their own, so the code under test is not used to prepare its own input. Tests name
 * entries relative to the scratch directory and hand the full path to the layer.
 */
#include "platform/platform.h"
#include "support/open_source.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace brindle {
namespace {

using Strings = std::vector<std::string>;

// The names come back in whatever order the system lists them, so a caller expecting more than one
// must sort before comparing.
Strings FilesIn(const std::string& path, const std::string& pattern) {
  Directory dir;
  dir.Open(path);
  return dir.ListFiles(pattern);
}

Strings SubdirectoriesOf(const std::string& path) {
  Directory dir;
  dir.Open(path);
  return dir.ListSubdirectories();
}

TEST(Win32ErrorText, CodesOfTheFailureReport) {
  // The first four are the system's codes 2 to 5, which ErrorText switches on. The layer's own two
  // constants must stay distinct from the system codes below them, or those would take their texts
  // instead of the numbered fallback.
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
  // The argument is used only when the module name cannot be had, so the result follows the name
  // of the test executable: renaming that target breaks this line.
  EXPECT_EQ(ProgramFileName("ignored"), "brindle_platform_test.exe");
}

// The properties the file list's order must have, as the user locale's
// collation gives them: each pair in ascending order.
TEST(Win32CompareNames, UserLocaleCollation) {
  const struct {
    const char* lower;
    const char* higher;
  } cases[] = {
      {"a.c", "B.c"},                              // letters before case
      {"x.c", "X.c"},                              // lowercase first
      {"foo.c", "Foo.cpp"},                        // a prefix first, whatever its case
      {"Foo.cpp", "foo.h"},    {"e.c", "\xE9.c"},  // no accent before an accent
      {"\xE9.c", "f.c"},                           // letters before accents
      {"_x.c", "1.c"},                             // symbols before digits
      {"1.c", "a.c"},                              // digits before letters
      {"file10.c", "file2.c"},                     // digits compared as characters
      {"coop.c", "co-op.c"},                       // the hyphen only breaks a tie
  };
  for (const auto& c : cases) {
    EXPECT_LT(CompareNames(c.lower, c.higher), 0) << c.lower << " " << c.higher;
    EXPECT_GT(CompareNames(c.higher, c.lower), 0) << c.lower << " " << c.higher;
  }
  EXPECT_EQ(CompareNames("foo.c", "foo.c"), 0);
  // The collation ignores the soft hyphen, yet these are two files.
  EXPECT_LT(CompareNames("a.c", "a\xAD.c"), 0);
  // The collation calls these equal, so bytes decide: at index 1 '.' is 0x2E and the soft hyphen
  // 0xAD, compared as unsigned, which puts a.c first from either side.
  EXPECT_GT(CompareNames("a\xAD.c", "a.c"), 0);
}

// A directory of its own for each test, removed with everything in it.
class Win32Files : public testing::Test {
 protected:
  // The process id keeps concurrent runs apart, but tests within one process share the name:
  // creation fails unless the previous TearDown removed the directory. GetTempPathA ends its
  // result with a backslash, so none is added here.
  void SetUp() override {
    char temp[MAX_PATH];
    ASSERT_GT(::GetTempPathA(MAX_PATH, temp), 0u);
    dir_ = std::string(temp) + "brindle-unit-" + std::to_string(::GetCurrentProcessId());
    ASSERT_TRUE(::CreateDirectoryA(dir_.c_str(), nullptr));
  }
  void TearDown() override { Remove(dir_); }

  std::string At(const std::string& relative) const { return dir_ + "\\" + relative; }

  // Through \\?\ so that paths of any length can be made.
  static std::wstring Wide(const std::string& path) {
    // The prefix switches off path normalization, so the path must be absolute, with single
    // backslashes. Characters are widened one by one, which is right for ASCII names only.
    return L"\\\\?\\" + std::wstring(path.begin(), path.end());
  }
  void Write(const std::string& relative, const std::string& bytes,
             DWORD attributes = FILE_ATTRIBUTE_NORMAL) const {
    HANDLE file = ::CreateFileW(Wide(At(relative)).c_str(), GENERIC_WRITE, 0, nullptr,
                                CREATE_ALWAYS, attributes, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << relative;
    DWORD written = 0;
    ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(file);
  }
  void MakeDir(const std::string& relative, DWORD attributes = 0) const {
    ASSERT_TRUE(::CreateDirectoryW(Wide(At(relative)).c_str(), nullptr)) << relative;
    // CreateDirectoryW takes no attributes, so they are set afterwards; 0 leaves the new directory
    // as it is.
    if (attributes) ::SetFileAttributesW(Wide(At(relative)).c_str(), attributes);
  }

 private:
  // Works depth first, because RemoveDirectoryW refuses a directory that still has entries.
  // Attributes are reset before each deletion, since DeleteFileW refuses a read-only file.
  static void Remove(const std::string& path) {
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileW((Wide(path) + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        std::wstring name = found.cFileName;
        // In a do-while, continue jumps to the condition, so the search still advances. Without
        // this skip the recursion would re-enter the same directory or climb out of it.
        if (name == L"." || name == L"..") continue;
        std::string child = path + "\\" + std::string(name.begin(), name.end());
        ::SetFileAttributesW(Wide(child).c_str(), FILE_ATTRIBUTE_NORMAL);
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          Remove(child);
        } else {
          ::DeleteFileW(Wide(child).c_str());
        }
      } while (::FindNextFileW(search, &found));
      ::FindClose(search);
    }
    ::RemoveDirectoryW(Wide(path).c_str());
  }

  std::string dir_;
};

TEST_F(Win32Files, FilesLeaveOutDirectoriesHiddenAndSystemEntries) {
  Write("a.c", "");
  Write("hidden.c", "", FILE_ATTRIBUTE_HIDDEN);
  Write("system.c", "", FILE_ATTRIBUTE_SYSTEM);
  Write("readonly.c", "", FILE_ATTRIBUTE_READONLY);
  Write("a.h", "");
  // Matches the pattern by name, so only its directory attribute can keep it out.
  MakeDir("dir.c");
  Strings names = FilesIn(At(""), "*.c");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (Strings{"a.c", "readonly.c"}));
}

TEST_F(Win32Files, SubdirectoriesWithoutDotHiddenOrSystem) {
  MakeDir("lib");
  MakeDir("old.src");
  MakeDir("hid", FILE_ATTRIBUTE_HIDDEN);
  MakeDir("sys", FILE_ATTRIBUTE_SYSTEM);
  MakeDir("src");
  // A name without a dot fits the subdirectory search as well; being a file is what excludes it.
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
  EXPECT_FALSE(IsDirectory(""));
}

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
  // Smaller than the file, so reading takes several calls: four full blocks make 262144 bytes, a
  // fifth brings the last 37856, and a return of 0 ends the loop.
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
  // 5368709123 bytes. Cut to 32 bits it would show as 1073741827, so a narrowed size cannot pass.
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
  // Share mode 0 refuses every other open while this handle lives, even one for reading.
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

TEST_F(Win32Files, LogIsReadableWhileItIsWritten) {
  LogFile log;
  log.Create(At("brindle.log").c_str());
  // No Flush before the reader looks: each write must reach the system at once.
  log.Write("line\r\n", 6);
  HANDLE reader =
      ::CreateFileA(At("brindle.log").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  char buffer[16];
  DWORD got = 0;
  ASSERT_TRUE(::ReadFile(reader, buffer, sizeof buffer, &got, nullptr));
  EXPECT_EQ(std::string(buffer, got), "line\r\n");
  ::CloseHandle(reader);
  log.Close();
}

// The ANSI services stop at 260 characters; a deep tree goes on.
TEST_F(Win32Files, PathsLongerThanTheAnsiLimit) {
  std::string deep;
  for (char c : {'a', 'b', 'c'}) {
    deep += (deep.empty() ? "" : "\\") + std::string(120, c);
    // CreateDirectoryW makes only the last component, so each level is made in turn. The relative
    // path grows from 120 to 241 to 362 characters.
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
  // At 365 characters this takes the long form, where GetFullPathNameW must make it absolute and
  // fold the doubled separator before the prefix goes on. An EXPECT, not an ASSERT, so that a
  // mismatch still restores the working directory, which could not be removed while current.
  EXPECT_EQ(FilesIn(".\\\\" + deep, "*.c"), (Strings{"x.c"}));
  ::SetCurrentDirectoryA(cwd);
}

}  // namespace
}  // namespace brindle
