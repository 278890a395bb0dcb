// JSON text for names that are bytes with no character set: the companion
// programs' JSON and the data of the map's page.
#ifndef BRINDLE_REPORT_JSON_TEXT_H_
#define BRINDLE_REPORT_JSON_TEXT_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace brindle::report {

// Appends `bytes` as a JSON string. Valid UTF-8 is kept as it is; a byte that
// is not part of valid UTF-8 stands for the character of the same value (as
// in Latin-1, which the Windows code pages mostly agree with), so the text is
// always valid. Control characters, quote, backslash and "<" are escaped, the
// last so that the text can stand inside an HTML script element.
void AppendJsonString(std::string& out, std::string_view bytes);

void AppendJsonNumber(std::string& out, int64_t value);

// A number the map's script reads: a JSON number while a double holds it
// exactly, otherwise its decimal text as a JSON string, so that the page can
// show it as the report wrote it.
void AppendScriptNumber(std::string& out, int64_t value);

}  // namespace brindle::report

#endif  // BRINDLE_REPORT_JSON_TEXT_H_
