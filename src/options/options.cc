/*
 * Turns the arguments into settings and queued messages: a loop reads them all first, then the
 * file patterns and the root are checked, either of which can stop the run.
 */
#include "options/options.h"

#include "metrics/report_format.h"
#include "options/command_line.h"
#include "platform/platform.h"

namespace brindle {

std::vector<std::string> DefaultFileSpecs() {
  return {"*.cpp", "*.cxx", "*.c", "*.cc", "*.h", "*.hh", "*.hxx", "*.hpp"};
}

bool ParseCommandLine(const std::vector<std::string>& arguments, Settings& settings,
                      std::vector<Message>& messages) {
  auto console = [&](std::string text) {
    messages.push_back({Message::To::Console, std::move(text)});
  };
  std::string fileSpec;
  for (const std::string& argument : arguments) {
    // A lone "/" is too short for a switch and ends as an unrecognized parameter.
    if (argument.size() > 1 && argument[0] == '/') {
      if (argument[1] == 'S' || argument[1] == 's') {
        settings.Recursive = true;
      } else {
        console(kUnrecognizedSwitch + argument);
      }
      continue;
    }
    std::string value = GetKeyValue("files", argument);
    // An empty value counts as no match, so "files=" falls through to the unrecognized message. A
    // later files= replaces an earlier one.
    if (!value.empty()) {
      fileSpec = value;
      continue;
    }
    value = GetKeyValue("root", argument);
    if (!value.empty()) {
      settings.RootDir = value;
      continue;
    }
    console(kUnrecognizedParameter + argument);
  }

  if (fileSpec == "*" || fileSpec == "*.*") {
    console(kIllegalFileSpec + fileSpec);
    return false;
  }
  console(kHomeDirectory + settings.RootDir);
  if (!IsDirectory(settings.RootDir)) {
    console(kNoSuchDirectory);
    return false;
  }
  // The log gets its line only once the root is known to be a directory.
  messages.push_back({Message::To::Log, kHomeDirectory + settings.RootDir});
  messages.push_back({Message::To::Both, ""});
  if (!fileSpec.empty()) settings.FileSpecs = SplitFileSpec(fileSpec);
  return true;
}

}  // namespace brindle
