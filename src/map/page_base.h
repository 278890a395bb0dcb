// The change against an old report as the map's page reads it, for a map of
// the new report coloured by its change (brindle-map --base).
#ifndef BRINDLE_MAP_PAGE_BASE_H_
#define BRINDLE_MAP_PAGE_BASE_H_

#include <string>
#include <string_view>

#include "change/union_tree.h"
#include "report/tree.h"

namespace brindle::map {

// Appends a JSON object: "source" (the old report's name), "root" (its
// root), "counters" (the JSON names of the counters, in the order each list
// of counters below has them), "before_fields" and "removed_fields" (the
// names of the values that come before the counters in each entry of
// "before" and of "removed"), "before": for each node of `after` in
// depth-first order (the order of the page's nodes) null where it was
// added, otherwise ["changed": 1 if it changed (a directory also when
// anything below it did) or 0, its seven counters in the old report];
// "removed": what only the old report has, in walk order, each ["anchor":
// the depth-first place of the nearest directory above it that the new
// report has, "path": its path below that one ("/" between names),
// "directory": 1 for a directory or 0 for a module, the seven counters].
// `tree` is BuildUnion(old, after).
//
// Module rows of one name are one module of the union; the first of them
// carries its counters in the old report, the others their own, so that
// every change is shown once and the rows still add up to their directory.
void AppendPageBase(const change::UnionTree& tree, const report::Tree& after,
                    std::string_view source, std::string& out);

}  // namespace brindle::map

#endif  // BRINDLE_MAP_PAGE_BASE_H_
