// The directory cursor's state, shared with the source files it opens.
#ifndef BRINDLE_PLATFORM_DIRECTORY_WIN32_H_
#define BRINDLE_PLATFORM_DIRECTORY_WIN32_H_

#include <string>
#include <vector>

#include "platform/platform.h"

namespace brindle {

// The directory held is its path: the services take whole paths.
struct Directory::State {
  std::vector<size_t> above;  // the path's length in each directory above
  std::string path;
};

}  // namespace brindle

#endif  // BRINDLE_PLATFORM_DIRECTORY_WIN32_H_
