// Name rules of the POSIX build: the file list's collation and the file-name
// wildcard match. Pure functions over bytes, so the report never depends on
// the locale or the environment.
#ifndef BRINDLE_PLATFORM_NAMES_POSIX_H_
#define BRINDLE_PLATFORM_NAMES_POSIX_H_

#include <string_view>

namespace brindle {

// A total order on byte strings: letters alphabetically first, then accents,
// then case (lowercase first); symbols before digits before letters; hyphen
// and apostrophe only break ties. Names are read as UTF-8, and a byte outside
// a well-formed sequence as the Latin-1 character of that value. Returns -1,
// 0 (same bytes only) or 1; usable as a std::sort comparator via `< 0`.
int CollateNames(std::string_view a, std::string_view b);

// `*` any run of bytes, `?` exactly one byte, ASCII letters without regard to
// case, every other byte only itself. An empty pattern matches nothing.
bool MatchWildcard(std::string_view name, std::string_view pattern);

}  // namespace brindle

#endif  // BRINDLE_PLATFORM_NAMES_POSIX_H_
