// The names of the Windows build: the separator, where a row label starts,
// the user locale's collation and the system's wildcard match.
#include <shlwapi.h>
#include <windows.h>

#include "platform/platform.h"

namespace brindle {

const char kPathSeparator = '\\';

bool IsLabelDelimiter(char c) { return c == '\\' || c == ':'; }

int CompareNames(const std::string& a, const std::string& b) {
  switch (::CompareStringA(LOCALE_USER_DEFAULT, 0, a.data(), static_cast<int>(a.size()), b.data(),
                           static_cast<int>(b.size()))) {
    case CSTR_LESS_THAN:
      return -1;
    case CSTR_GREATER_THAN:
      return 1;
    default:
      // "Equal" is meant for one file that two patterns find. The collation
      // also finds two different names equal when they differ only in a
      // character it ignores (a soft hyphen: a.c and a\xAD.c), and the second
      // file would go uncounted; bytes break that tie, and order the list
      // should the service fail.
      int order = a.compare(b);
      return order < 0 ? -1 : order > 0 ? 1 : 0;
  }
}

bool MatchFileSpec(const std::string& name, const std::string& pattern) {
  return !pattern.empty() && ::PathMatchSpecA(name.c_str(), pattern.c_str());
}

// Windows walks sub-directories in the order the system lists them.
void OrderSubdirectories(std::vector<std::string>&) {}

}  // namespace brindle
