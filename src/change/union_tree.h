// The union of two report trees: every directory and module of either, matched
// by its path below its report's root, with its counters on each side and
// what became of it.
#ifndef BRINDLE_CHANGE_UNION_TREE_H_
#define BRINDLE_CHANGE_UNION_TREE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "metrics/counters.h"
#include "report/tree.h"

namespace brindle::change {

using report::NodeKind;

enum class Status { Same, Changed, Added, Removed };
const char* StatusName(Status status);

struct DiffNode {
  NodeKind Kind = NodeKind::Directory;
  std::string Name;
  int32_t Parent = -1;
  bool InBefore = false;
  bool InAfter = false;
  // A side where the node does not exist holds zeros. A directory's are its
  // roll-up, everything below it.
  Counters Before;
  Counters After;
  // A directory is Same only when its roll-up and everything below it are.
  Status State = Status::Same;
  // Modules, then sub-directories, each in the new report's order, with what
  // only the old one has put after the sibling it followed there.
  std::vector<int32_t> Children;
};

struct UnionTree {
  std::vector<DiffNode> Nodes;  // Nodes[0] is the root; a parent before its children
  std::string BeforeRoot;       // each report's root as it wrote it
  std::string AfterRoot;
  // For each node of the new report, by its index there, the node of the
  // union it is part of (module rows of one name are one node).
  std::vector<int32_t> OfAfter;

  const DiffNode& Root() const { return Nodes[0]; }
  // Below the roots, "/" between components; the root's is empty.
  std::string PathOf(int32_t node) const;
};

// Matches the two trees by name, level by level. Names are compared byte for
// byte, with case. The module rows of one directory that share a name (the
// collation can interleave foo.c, Foo.cpp and foo.h into foo, Foo, foo) are
// taken together as one module, so a report that sorted them otherwise still
// matches.
UnionTree BuildUnion(const report::Tree& before, const report::Tree& after);

// How many modules each report has, and how many of them are in both.
struct ModuleCounts {
  int64_t Before = 0;
  int64_t After = 0;
  int64_t Both = 0;
};
ModuleCounts CountModules(const UnionTree& tree);

// Two reports of different trees (or of one tree from different roots)
// differ everywhere, which is rarely what was meant. The warning for that,
// when fewer than half the modules of the smaller report are in the other
// ("few paths in common: ..."); empty otherwise.
std::string FewPathsInCommon(const UnionTree& tree);

// After minus before, column by column.
Counters Change(const DiffNode& node);

}  // namespace brindle::change

#endif  // BRINDLE_CHANGE_UNION_TREE_H_
