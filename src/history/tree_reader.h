// Reads every distinct tree below the commits' root trees, once each, on
// worker threads, keeping of each only what the walk counts: its source
// files, grouped into modules, and the sub-directories it descends into.
#ifndef BRINDLE_HISTORY_TREE_READER_H_
#define BRINDLE_HISTORY_TREE_READER_H_

#include <git2.h>

#include <string>
#include <vector>

#include "history/object_table.h"
#include "history/progress.h"
#include "history/workers.h"

namespace brindle::history {

// Reads the trees of `roots` (the commits' root trees, newest first) and
// everything below them. A tree the repository lacks is marked Missing.
void ReadTrees(Workers& workers, const std::vector<TreeInfo*>& roots, ObjectTable& table,
               const std::vector<std::string>& patterns, ProgressCounts& progress);

}  // namespace brindle::history

#endif  // BRINDLE_HISTORY_TREE_READER_H_
