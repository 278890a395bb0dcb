/*
 * Picks and orders names without reading a directory itself: SourceFiles gets its candidates
 * through a callback, which MatchingNames can serve from names already held, and the platform's
 * functions decide matching and order.
 */
#include "walk/walk_rules.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "platform/platform.h"

namespace brindle {

std::string_view BaseName(std::string_view fileName) {
  // Without a "." find gives npos and substr keeps the whole name. The view points into the
  // caller's characters, so it must not outlive them.
  return fileName.substr(0, fileName.find('.'));
}

std::vector<std::string> SourceFiles(
    const std::vector<std::string>& patterns,
    const std::function<std::vector<std::string>(const std::string& pattern)>& list) {
  std::vector<std::string> names;
  for (const std::string& pattern : patterns) {
    if (pattern.empty()) continue;
    std::vector<std::string> found = list(pattern);
    names.insert(names.end(), std::make_move_iterator(found.begin()),
                 std::make_move_iterator(found.end()));
  }
  // Stable, so of names the collation finds equal the first one found stays.
  std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return CompareNames(a, b) < 0;
  });
  // unique compares neighbours only, so it needs the sort above, by the same CompareNames: foo.c
  // found by both "*.c" and "*.C" ends up side by side and one stays.
  names.erase(std::unique(names.begin(), names.end(),
                          [](const std::string& a, const std::string& b) {
                            return CompareNames(a, b) == 0;
                          }),
              names.end());
  return names;
}

std::vector<std::string> MatchingNames(const std::vector<std::string>& files,
                                       const std::string& pattern) {
  std::vector<std::string> names;
  for (const std::string& name : files) {
    if (MatchFileSpec(name, pattern)) names.push_back(name);
  }
  return names;
}

std::vector<std::string> Subdirectories(std::vector<std::string> directories) {
  // A "." anywhere excludes the name, so both ".git" and "old.src" go, as would "." and "..".
  directories.erase(
      std::remove_if(directories.begin(), directories.end(),
                     [](const std::string& name) { return name.find('.') != std::string::npos; }),
      directories.end());
  OrderSubdirectories(directories);
  return directories;
}

}  // namespace brindle
