#include "options/command_line.h"

namespace brindle {

std::vector<std::string> SplitCommandLine(std::string_view) { return {}; }
std::string GetKeyValue(std::string_view, std::string_view) { return ""; }
std::vector<std::string> SplitFileSpec(std::string_view) { return {}; }

}  // namespace brindle
