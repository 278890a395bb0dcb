// Reads every distinct tree below the commits' root trees, once each, on
// worker threads, keeping of each only what the walk counts: its source
// files, grouped into modules, and the sub-directories it descends into.
#ifndef BRINDLE_HISTORY_TREE_READER_H_
#define BRINDLE_HISTORY_TREE_READER_H_

#include <git2.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "history/object_table.h"
#include "history/progress.h"
#include "history/workers.h"

namespace brindle::history {

// The trees ReadTrees reads: the commits' root trees, handed over as the
// walk of the commits finds them, while the reading goes on, and the
// sub-trees the reading finds.
class TreeQueue {
 public:
  // A root, read after those added before it: newest first.
  void AddRoot(TreeInfo* root);
  // No more roots come: the reading ends when it has read what it has.
  void Close();

 private:
  friend void ReadTrees(Workers&, TreeQueue&, ObjectTable&, const std::vector<std::string>&,
                        ProgressCounts&);
  struct Tree {
    TreeInfo* info;
    const std::string* name;  // in its parent; none for a root
  };
  std::mutex lock_;
  std::condition_variable ready_;
  std::deque<TreeInfo*> roots_;
  // Taken from the back: each worker goes depth first from a root, the
  // order in which git wrote the trees into the pack.
  std::vector<Tree> below_;
  size_t reading_ = 0;  // taken, not yet read
  bool closed_ = false;
};

// Reads the trees of `queue` and everything below them, until it is closed
// and all are read. A tree the repository lacks is marked Missing.
void ReadTrees(Workers& workers, TreeQueue& queue, ObjectTable& table,
               const std::vector<std::string>& patterns, ProgressCounts& progress);

// The same for `roots`, newest first.
void ReadTrees(Workers& workers, const std::vector<TreeInfo*>& roots, ObjectTable& table,
               const std::vector<std::string>& patterns, ProgressCounts& progress);

}  // namespace brindle::history

#endif  // BRINDLE_HISTORY_TREE_READER_H_
