#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "support/temp_tree.h"

namespace brindle::test {

// mkdtemp picks a name no other process holds and makes it for this one
// alone, so tests side by side never share a tree.
TempTree::TempTree() {
  std::string pattern = (std::filesystem::temp_directory_path() / "brindle-test-XXXXXX").string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!::mkdtemp(buffer.data())) throw std::runtime_error("mkdtemp " + pattern + " failed");
  path_ = buffer.data();
}

void TempTree::Fifo(const std::string& relative) const {
  MakeDir(std::filesystem::path(relative).parent_path().string());
  if (::mkfifo(At(relative).c_str(), 0644) != 0) {
    throw std::runtime_error("cannot make the FIFO " + At(relative));
  }
}

bool TempTree::Device(const std::string& relative, unsigned major, unsigned minor) const {
  MakeDir(std::filesystem::path(relative).parent_path().string());
  return ::mknod(At(relative).c_str(), S_IFCHR | 0600, makedev(major, minor)) == 0;
}

}  // namespace brindle::test
