#include "platform/names-posix.h"

namespace brindle {

int CollateNames(std::string_view a, std::string_view b) { return a.compare(b); }
bool MatchWildcard(std::string_view, std::string_view) { return false; }

}  // namespace brindle
