/*
 * Fills a test's directory tree, reads it back and removes it at the end. Every relative name is
 * joined to the tree's root by At, and the writers create missing parent directories first, so
 * calls need no set order. Setup failures throw, while the destructor swallows errors.
 */
#include "support/temp_tree.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace brindle::test {
namespace fs = std::filesystem;

TempTree::~TempTree() {
  std::error_code ignored;
  // Give back the rights a test took away, so that everything can go.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  // The walk reaches a directory before opening it, so rights added here let the next increment
  // descend into it.
  for (auto it = fs::recursive_directory_iterator(
           path_, fs::directory_options::skip_permission_denied, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    // is_directory follows links, and so does permissions; without the symlink test, a link could
    // change the mode of a directory outside the tree.
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
  }
  fs::remove_all(path_, ignored);
}

namespace {

void MakeParent(const fs::path& path) {
  std::error_code error;
  // Returns false for a directory already there, so only the error code tells failure.
  fs::create_directories(path.parent_path(), error);
  if (error) throw std::runtime_error("cannot make " + path.parent_path().string());
}

}  // namespace

void TempTree::Write(const std::string& relative, const std::string& bytes) const {
  const fs::path file = At(relative);
  MakeParent(file);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a late write error shows in the check below.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

void TempTree::MakeDir(const std::string& relative) const {
  std::error_code error;
  fs::create_directories(At(relative), error);
  if (error) throw std::runtime_error("cannot make " + At(relative));
}

void TempTree::Link(const std::string& relative, const std::string& target) const {
  const fs::path link = At(relative);
  MakeParent(link);
  std::error_code error;
  fs::create_symlink(target, link, error);
  if (error) throw std::runtime_error("cannot link " + link.string() + ": " + error.message());
}

void TempTree::Mode(const std::string& relative, unsigned mode) const {
  std::error_code error;
  fs::permissions(At(relative), static_cast<fs::perms>(mode), fs::perm_options::replace, error);
  if (error) throw std::runtime_error("cannot set the mode of " + At(relative));
}

std::vector<std::string> TempTree::Names(const std::string& relative) const {
  std::vector<std::string> names;
  // Iteration order is unspecified, hence the sort.
  for (const fs::directory_entry& entry :
       fs::directory_iterator(relative.empty() ? path_ : At(relative)))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string TempTree::Read(const std::string& relative) const {
  std::ifstream in(At(relative), std::ios::binary);
  if (!in) return "<none>";
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace brindle::test
