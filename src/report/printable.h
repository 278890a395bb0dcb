// Text from outside the program (a report's lines, its paths, the names of
// files given on the command line) as a message may show it: no byte of it
// can move the cursor, clear the screen or change a terminal's settings, and
// no message grows with the text.
#ifndef BRINDLE_REPORT_PRINTABLE_H_
#define BRINDLE_REPORT_PRINTABLE_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace brindle::report {

// How much of a report's line a message shows, and of a path or file name.
constexpr size_t kShownLine = 80;
constexpr size_t kShownName = 240;

// `text` with every control byte written as \xHH (the C0 controls, DEL, and
// the C1 controls, whether as raw bytes or in UTF-8), cut after `limit`
// bytes of it, at a character's end, with "..." after what is shown.
std::string Printable(std::string_view text, size_t limit = kShownName);

}  // namespace brindle::report

#endif  // BRINDLE_REPORT_PRINTABLE_H_
