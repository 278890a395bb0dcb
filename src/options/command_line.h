// Pure helpers of the command line, free of any console or file.
#ifndef BRINDLE_OPTIONS_COMMAND_LINE_H_
#define BRINDLE_OPTIONS_COMMAND_LINE_H_

#include <string>
#include <string_view>
#include <vector>

namespace brindle {

// The value of an argument Key=value, or "" when the argument has another
// form (the key is compared byte for byte, with case).
std::string GetKeyValue(std::string_view key, std::string_view argument);

// The patterns of a files= value: every piece before a ";", even an empty
// one, and the piece after the last ";" when it is not empty.
std::vector<std::string> SplitFileSpec(std::string_view fileSpec);

}  // namespace brindle

#endif  // BRINDLE_OPTIONS_COMMAND_LINE_H_
