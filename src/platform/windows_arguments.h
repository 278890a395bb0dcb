// The Windows convention for splitting a raw command line. Plain text in,
// arguments out: built and tested on every platform, called by the Windows
// build only.
#ifndef BRINDLE_PLATFORM_WINDOWS_ARGUMENTS_H_
#define BRINDLE_PLATFORM_WINDOWS_ARGUMENTS_H_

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

}  // namespace brindle

#endif  // BRINDLE_PLATFORM_WINDOWS_ARGUMENTS_H_
