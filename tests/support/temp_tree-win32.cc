#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

#include "support/temp_tree.h"

namespace brindle::test {
namespace fs = std::filesystem;

// No mkdtemp here: a random name, taken only if making the directory made it
// (create_directory says false for one that was there).
TempTree::TempTree() {
  const fs::path base = fs::temp_directory_path();
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate = base / ("brindle-test-" + std::to_string(random()));
    std::error_code error;
    if (fs::create_directory(candidate, error)) {
      path_ = candidate.generic_string();
      return;
    }
  }
  throw std::runtime_error("cannot make a directory in " + base.string());
}

void TempTree::Fifo(const std::string& relative) const {
  throw std::runtime_error("no named pipes on this system: " + At(relative));
}

bool TempTree::Device(const std::string&, unsigned, unsigned) const { return false; }

}  // namespace brindle::test
