// Pure helpers of the command line, free of any console or file.
#ifndef BRINDLE_OPTIONS_COMMAND_LINE_H_
#define BRINDLE_OPTIONS_COMMAND_LINE_H_

#include <string>
#include <string_view>
#include <vector>

namespace brindle {

// Splits a raw Windows command line into arguments: runs of bytes above 32
// (as unsigned bytes, so 128-255 belong to arguments), separated by bytes 1
// to 32. A double quote starts a literal stretch, blanks included, up to the
// next double quote or the end of the text; the quotes are removed and the
// stretch joins its neighbours into one argument. A backslash is an ordinary
// character, also before a quote. An argument left empty by quote removal
// ("", """", a lone unterminated ") is dropped. The text ends at the first
// NUL, as the C string it comes from would. The first token (the program)
// is left out, whatever it holds.
std::vector<std::string> SplitCommandLine(std::string_view raw);

// The value of an argument Key=value, or "" when the argument has another
// form (the key is compared byte for byte, with case).
std::string GetKeyValue(std::string_view key, std::string_view argument);

// The patterns of a files= value: every piece before a ";", even an empty
// one, and the piece after the last ";" when it is not empty.
std::vector<std::string> SplitFileSpec(std::string_view fileSpec);

}  // namespace brindle

#endif  // BRINDLE_OPTIONS_COMMAND_LINE_H_
