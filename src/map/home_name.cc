#include "map/home_name.h"

#include <filesystem>
#include <system_error>

namespace brindle::map {

std::string HomeName(const std::string& reportPath, const std::string& rootPath) {
  if (rootPath != "." || reportPath.empty() || reportPath == "-") return "";
  namespace fs = std::filesystem;
  std::error_code error;
  // Through links and "..", to the name the directory really has.
  const fs::path file = fs::weakly_canonical(fs::absolute(fs::path(reportPath), error), error);
  if (error) return "";
  return file.parent_path().filename().string();
}

}  // namespace brindle::map
