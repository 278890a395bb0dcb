// The run's settings and the command line that sets them.
#ifndef BRINDLE_OPTIONS_OPTIONS_H_
#define BRINDLE_OPTIONS_OPTIONS_H_

#include <string>
#include <vector>

#include "brindle/channels.h"

namespace brindle {

// The file-name patterns tried when the command line names none.
std::vector<std::string> DefaultFileSpecs();

struct Settings {
  std::vector<std::string> FileSpecs = DefaultFileSpecs();
  std::string RootDir = ".";
  bool Recursive = false;
};

// Applies the arguments (without the program's name) to `settings`, writes
// the messages and the "Home Directory" lines. Returns false when the run
// stops here: an illegal file specification or a missing root directory.
bool ParseCommandLine(const std::vector<std::string>& arguments,
                      Settings& settings, Channels& out);

}  // namespace brindle

#endif  // BRINDLE_OPTIONS_OPTIONS_H_
