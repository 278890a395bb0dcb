// The history page's files and the map's files it is drawn with, embedded
// by the build (src/history/page.cmake).
#ifndef BRINDLE_HISTORY_PAGE_ASSETS_H_
#define BRINDLE_HISTORY_PAGE_ASSETS_H_

#include <cstddef>
#include <string_view>

namespace brindle::history {

extern const std::string_view kHistoryPageHtml;
// The map's style sheet, then the history page's own.
extern const std::string_view* const kHistoryPageStyles[];
extern const size_t kHistoryPageStylesCount;
// The scripts in the order they run.
extern const std::string_view* const kHistoryPageScripts[];
extern const size_t kHistoryPageScriptsCount;

}  // namespace brindle::history

#endif  // BRINDLE_HISTORY_PAGE_ASSETS_H_
