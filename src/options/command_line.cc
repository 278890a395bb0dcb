/*
 * Cuts argument text into strings that own their bytes and outlive the views passed in.
 */
#include "options/command_line.h"

namespace brindle {

std::string GetKeyValue(std::string_view key, std::string_view argument) {
  // The size test comes first so that argument[key.size()] exists.
  if (argument.size() <= key.size() || argument.substr(0, key.size()) != key ||
      argument[key.size()] != '=') {
    return "";
  }
  return std::string(argument.substr(key.size() + 1));
}

std::vector<std::string> SplitFileSpec(std::string_view fileSpec) {
  std::vector<std::string> pieces;
  std::string_view::size_type start = 0;
  for (auto semicolon = fileSpec.find(';'); semicolon != std::string_view::npos;
       semicolon = fileSpec.find(';', start)) {
    pieces.emplace_back(fileSpec.substr(start, semicolon - start));
    start = semicolon + 1;
  }
  // For "*.c;" start equals the size here, so no empty piece follows.
  if (start < fileSpec.size()) pieces.emplace_back(fileSpec.substr(start));
  return pieces;
}

}  // namespace brindle
