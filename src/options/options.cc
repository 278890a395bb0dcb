#include "options/options.h"

#include "options/command_line.h"
#include "platform/platform.h"

namespace brindle {

std::vector<std::string> DefaultFileSpecs() {
  return {"*.cpp", "*.cxx", "*.c", "*.cc", "*.h", "*.hh", "*.hxx", "*.hpp"};
}

bool ParseCommandLine(const std::vector<std::string>& arguments,
                      Settings& settings, Channels& out) {
  std::string fileSpec;
  for (const std::string& argument : arguments) {
    if (argument.size() > 1 && argument[0] == '/') {
      if (argument[1] == 'S' || argument[1] == 's') {
        settings.Recursive = true;
      } else {
        out.Console(": *** Unrecognized switch: " + argument + kEol);
      }
      continue;
    }
    std::string value = GetKeyValue("files", argument);
    if (!value.empty()) {
      fileSpec = value;
      continue;
    }
    value = GetKeyValue("root", argument);
    if (!value.empty()) {
      settings.RootDir = value;
      continue;
    }
    out.Console(": *** Unrecognized parameter: " + argument + kEol);
  }

  if (fileSpec == "*" || fileSpec == "*.*") {
    out.Console(": *** Illegal file specification: " + fileSpec + kEol);
    return false;
  }
  out.Console(": Home Directory is " + settings.RootDir + kEol);
  if (!IsDirectory(settings.RootDir)) {
    out.Console(std::string(": *** No such directory!") + kEol);
    return false;
  }
  out.Log(": Home Directory is " + settings.RootDir + kEol);
  out.Both(kEol);
  if (!fileSpec.empty()) settings.FileSpecs = SplitFileSpec(fileSpec);
  return true;
}

}  // namespace brindle
