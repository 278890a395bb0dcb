// The union tree of every directory and module that ever had a row, each
// with its counters over the commits as runs of unchanged values.
#ifndef BRINDLE_HISTORY_SERIES_H_
#define BRINDLE_HISTORY_SERIES_H_

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "history/object_table.h"
#include "history/tree_rollup.h"
#include "metrics/counters.h"
#include "report/tree.h"

namespace brindle::history {

// One run: from commit `From` on (until the next run), these counters, or
// no row at all when `Present` is false.
struct Run {
  uint32_t From = 0;
  bool Present = false;
  Counters Counts;
};

struct SeriesNode {
  report::NodeKind Kind = report::NodeKind::Directory;
  // A directory: the last component of its path; a module: its base name.
  std::string Name;
  int32_t Parent = -1;
  // Modules, then sub-directories, each in the walk's order of names.
  std::vector<int32_t> Children;
  std::vector<Run> Runs;
};

class SeriesTree {
 public:
  SeriesTree();

  // Commit number `index` (counted from 0, each once, in order), whose root
  // tree is `root` (null: no tree), all of whose names are those of one
  // objects' table. Only what differs from the commit before
  // is gone into: a tree seen before, with no link below, is the same.
  void AddCommit(uint32_t index, const TreeInfo* root, CommitCounts& counts);

  // Puts every node's children in their order; call once, at the end.
  void Finish();

  const std::vector<SeriesNode>& Nodes() const { return nodes_; }

 private:
  // A child's key: its name, as the objects' table keeps it once (so one
  // name is one address), and its kind in the lowest bit.
  static uintptr_t Key(report::NodeKind kind, const std::string& name) {
    return reinterpret_cast<uintptr_t>(&name) | (kind == report::NodeKind::Module ? 1 : 0);
  }
  // The child of `parent` of that kind and name, made on first use; -1 for
  // Find where there is none. `name` is the table's.
  int32_t Child(int32_t parent, report::NodeKind kind, const std::string& name);
  int32_t Find(int32_t parent, report::NodeKind kind, const std::string& name) const;
  // The node's value from commit `index` on.
  void Set(int32_t node, uint32_t index, const Counters* counts);
  void Absent(int32_t parent, report::NodeKind kind, const std::string& name, uint32_t index);

  std::vector<SeriesNode> nodes_;
  std::vector<std::unordered_map<uintptr_t, int32_t>> index_;
  const TreeInfo* before_ = nullptr;
  bool started_ = false;
};

}  // namespace brindle::history

#endif  // BRINDLE_HISTORY_SERIES_H_
