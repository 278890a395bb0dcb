// The page's own files (page.html, page.css, layout.js, tree_model.js,
// change_model.js, page.js), embedded by the build from src/map so that
// they are kept, read and checked as what they are.
#ifndef BRINDLE_MAP_PAGE_ASSETS_H_
#define BRINDLE_MAP_PAGE_ASSETS_H_

#include <string_view>

namespace brindle::map {

extern const std::string_view kPageHtml;
extern const std::string_view kPageCss;
extern const std::string_view kLayoutJs;
extern const std::string_view kTreeModelJs;
extern const std::string_view kChangeModelJs;
extern const std::string_view kPageJs;

}  // namespace brindle::map

#endif  // BRINDLE_MAP_PAGE_ASSETS_H_
