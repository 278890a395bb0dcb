// The parts that changed most, for the top of the console report.
#ifndef BRINDLE_CHANGE_LARGEST_H_
#define BRINDLE_CHANGE_LARGEST_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "change/union_tree.h"

namespace brindle::change {

// The nodes of the union tree in walk order: a directory, its modules, then
// its sub-directories, each in turn.
std::vector<int32_t> WalkOrder(const UnionTree& tree);

// Up to `count` modules and directories (below the root) that were added,
// removed or changed, largest absolute change of `column` (an index into
// kCounterColumns) first, a directory by its roll-up's change; equal changes
// in walk order. A directory that was added or removed whole stands for
// everything below it, which is not listed apart; one that changed in one
// part only is that part's change, and only the part is listed. `walk` is
// WalkOrder(tree).
std::vector<int32_t> LargestChanges(const UnionTree& tree, const std::vector<int32_t>& walk,
                                    int column, size_t count);

}  // namespace brindle::change

#endif  // BRINDLE_CHANGE_LARGEST_H_
