// The page: one HTML file with its styles, its script and the tree's data
// inside, so that it opens from disk with nothing else.
#ifndef BRINDLE_MAP_PAGE_WRITER_H_
#define BRINDLE_MAP_PAGE_WRITER_H_

#include <string>
#include <string_view>

#include "change/union_tree.h"
#include "report/tree.h"

namespace brindle::map {

// The old report a page is coloured against: the union of its tree and the
// page's (change::BuildUnion(old, tree)), and the old report's name.
struct PageBase {
  const change::UnionTree* Union = nullptr;  // none: a page of the tree alone
  std::string_view Source;
};

// Appends the page. `source` names the report it was made from. With a
// `base`, the page is coloured by the change from it. `home`, when not
// empty, names the directory a root of "." stands for.
void WritePage(const report::Tree& tree, std::string_view source, std::string& out,
               const PageBase& base = {}, std::string_view home = {});

// The tree as the page's script reads it: a JSON object whose "fields" list
// names the values each node has in the "nodes" array, in depth-first order:
// name, number of children (-1 for a module), members, the seven counters
// and the four ratios of the log (null where the log writes Nan). A number a
// JavaScript number would not hold exactly is written as its decimal text.
// With a `base`, the object holds the change as "base" (AppendPageBase);
// with a `home`, "home".
void AppendPageData(const report::Tree& tree, std::string_view source, std::string& out,
                    const PageBase& base = {}, std::string_view home = {});

}  // namespace brindle::map

#endif  // BRINDLE_MAP_PAGE_WRITER_H_
