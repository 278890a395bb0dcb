// A source file opened by its path, as the walk opens one: from its
// directory.
#ifndef BRINDLE_TESTS_SUPPORT_OPEN_SOURCE_H_
#define BRINDLE_TESTS_SUPPORT_OPEN_SOURCE_H_

#include <string>

#include "platform/platform.h"

namespace brindle {

inline void OpenSource(SourceFile& file, const std::string& path) {
  const size_t cut = path.find_last_of(kPathSeparator == '/' ? "/" : "\\/");
  Directory dir;
  dir.Open(cut == std::string::npos ? "." : cut == 0 ? path.substr(0, 1) : path.substr(0, cut));
  file.Open(dir, cut == std::string::npos ? path : path.substr(cut + 1));
}

}  // namespace brindle

#endif  // BRINDLE_TESTS_SUPPORT_OPEN_SOURCE_H_
