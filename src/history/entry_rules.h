// Which tree entries the history counts, and their order: the walk's own
// rules, called where they live, so both programs count by one set of rules.
#ifndef BRINDLE_HISTORY_ENTRY_RULES_H_
#define BRINDLE_HISTORY_ENTRY_RULES_H_

#include <string>
#include <string_view>
#include <vector>

#include "platform/names-posix.h"
#include "platform/platform.h"

namespace brindle::history {

// The eight patterns a run without files= uses.
inline const std::vector<std::string>& DefaultPatterns() {
  static const std::vector<std::string> patterns = {"*.cpp", "*.cxx", "*.c",   "*.cc",
                                                    "*.h",   "*.hh",  "*.hxx", "*.hpp"};
  return patterns;
}

inline bool IsSourceName(std::string_view name, const std::vector<std::string>& patterns) {
  for (const std::string& pattern : patterns)
    if (MatchWildcard(name, pattern)) return true;
  return false;
}

// Sub-directories are walked only when their names hold no ".".
inline bool IsWalkedDirectoryName(std::string_view name) {
  return name.find('.') == std::string_view::npos;
}

inline std::string_view ModuleName(std::string_view fileName) {
  return fileName.substr(0, fileName.find('.'));
}

inline bool NameBefore(const std::string& a, const std::string& b) {
  return CompareNames(a, b) < 0;
}

}  // namespace brindle::history

#endif  // BRINDLE_HISTORY_ENTRY_RULES_H_
