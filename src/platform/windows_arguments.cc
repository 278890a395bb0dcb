#include "platform/windows_arguments.h"

namespace brindle {

std::vector<std::string> SplitCommandLine(std::string_view raw) {
  // The text comes from a C string, so nothing after a NUL belongs to it.
  raw = raw.substr(0, raw.find('\0'));

  std::vector<std::string> arguments;
  std::string current;
  bool inToken = false;
  bool inQuote = false;
  bool programName = true;

  auto endToken = [&] {
    // The program's own name takes the first slot even when it is empty.
    if (programName) {
      programName = false;
    } else if (!current.empty()) {
      arguments.push_back(current);
    }
    current.clear();
    inToken = false;
  };

  for (char c : raw) {
    if (inQuote) {
      if (c == '"') {
        inQuote = false;
      } else {
        current += c;
      }
    } else if (c == '"') {
      inQuote = true;
      inToken = true;
    } else if (static_cast<unsigned char>(c) <= 32) {
      if (inToken) endToken();
    } else {
      current += c;
      inToken = true;
    }
  }
  if (inToken) endToken();
  return arguments;
}

}  // namespace brindle
