// The page: one HTML file with its styles, its script and the tree's data
// inside, so that it opens from disk with nothing else.
#ifndef BRINDLE_MAP_PAGE_WRITER_H_
#define BRINDLE_MAP_PAGE_WRITER_H_

#include <string>
#include <string_view>

#include "report/tree.h"

namespace brindle::map {

// Appends the page. `source` names the report it was made from.
// `base`, when not empty, is the change against an old report as
// diff::AppendPageBase writes it: the page is then coloured by the change.
// `home`, when not empty, names the directory a root of "." stands for.
void WritePage(const report::Tree& tree, std::string_view source, std::string& out,
               std::string_view base = {}, std::string_view home = {});

// The tree as the page's script reads it: a JSON object whose "fields" list
// names the values each node has in the "nodes" array, in depth-first order:
// name, number of children (-1 for a module), members, the seven counters
// and the four ratios of the log (null where the log writes Nan). A number a
// JavaScript number would not hold exactly is written as its decimal text.
// With a `base`, the object holds it as "base"; with a `home`, "home".
void AppendPageData(const report::Tree& tree, std::string_view source, std::string& out,
                    std::string_view base = {}, std::string_view home = {});

}  // namespace brindle::map

#endif  // BRINDLE_MAP_PAGE_WRITER_H_
