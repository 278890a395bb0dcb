// The page's own files (page.html, page.css and its scripts, listed in
// src/map/CMakeLists.txt), embedded by the build from src/map so that they
// are kept, read and checked as what they are.
#ifndef BRINDLE_MAP_PAGE_ASSETS_H_
#define BRINDLE_MAP_PAGE_ASSETS_H_

#include <cstddef>
#include <string_view>

namespace brindle::map {

extern const std::string_view kPageHtml;
extern const std::string_view kPageCss;
// The scripts in the order they run.
extern const std::string_view* const kPageScripts[];
extern const size_t kPageScriptCount;

}  // namespace brindle::map

#endif  // BRINDLE_MAP_PAGE_ASSETS_H_
