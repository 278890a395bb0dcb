// What the Windows build's tests of files and directories share: a
// directory of their own, made and removed through the wide services so that
// paths of any length work.
#ifndef BRINDLE_PLATFORM_FILES_FIXTURE_WIN32_H_
#define BRINDLE_PLATFORM_FILES_FIXTURE_WIN32_H_

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"

// Not in an unnamed namespace: the tests of one fixture, spread over several
// files, must share its one class.
namespace brindle::test {

using Strings = std::vector<std::string>;

inline Strings FilesIn(const std::string& path, const std::string& pattern) {
  Directory dir;
  dir.Open(path);
  return dir.ListFiles(pattern);
}

inline Strings SubdirectoriesOf(const std::string& path) {
  Directory dir;
  dir.Open(path);
  return dir.ListSubdirectories();
}

// A directory of its own for each test, removed with everything in it.
class Win32Files : public testing::Test {
 protected:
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
    if (attributes) ::SetFileAttributesW(Wide(At(relative)).c_str(), attributes);
  }

 private:
  static void Remove(const std::string& path) {
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileW((Wide(path) + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        std::wstring name = found.cFileName;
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

}  // namespace brindle::test

#endif  // BRINDLE_PLATFORM_FILES_FIXTURE_WIN32_H_
