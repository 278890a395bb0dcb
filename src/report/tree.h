// The tree a brindle report describes: directories with their modules and
// sub-directories, each with the counters of its row.
#ifndef BRINDLE_REPORT_TREE_H_
#define BRINDLE_REPORT_TREE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "metrics/counters.h"

namespace brindle::report {

enum class NodeKind { Directory, Module };

struct Node {
  NodeKind Kind = NodeKind::Directory;
  // A directory: the last component of its path (the root: its label, which
  // is empty for a root given with a trailing separator). A module: its base
  // name, empty for files whose names begin with ".".
  std::string Name;
  int32_t Parent = -1;
  // What the node adds to its directory's Members: a directory its own
  // Members, a module 1, the files with an empty base name that open a
  // table (one row for all of them) their number.
  int64_t Members = 0;
  Counters Counts{};
  // Module rows in report order, then the sub-directories in walk order.
  std::vector<int32_t> Children;
  // A directory with a table of its own (a heading in the report).
  bool HasFiles = false;
};

class Tree {
 public:
  // Starts a tree whose root has this path.
  explicit Tree(std::string rootPath = ".");

  int32_t AddChild(int32_t parent, NodeKind kind, std::string name);

  // The path as the report writes it: the root's path unchanged, below it the
  // parent's path, the separator and the name.
  std::string PathOf(int32_t node) const;

  const Node& Root() const { return Nodes[0]; }
  size_t DirectoryCount() const;

  std::string RootPath;
  char Separator = '/';
  int64_t DirectoriesScanned = 0;
  std::vector<Node> Nodes;  // Nodes[0] is the root
};

}  // namespace brindle::report

#endif  // BRINDLE_REPORT_TREE_H_
