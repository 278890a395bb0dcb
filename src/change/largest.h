// The modules that changed most, for the top of the console report.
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

// Up to `count` modules that were added, removed or changed, largest absolute
// change of `column` (an index into kCounterColumns) first; equal changes in walk
// order. `walk` is WalkOrder(tree).
std::vector<int32_t> LargestChanges(const UnionTree& tree, const std::vector<int32_t>& walk,
                                    int column, size_t count);

}  // namespace brindle::change

#endif  // BRINDLE_CHANGE_LARGEST_H_
