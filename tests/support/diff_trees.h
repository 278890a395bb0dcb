// Report trees for the tests of the change between two reports and of the
// companions that show it, written as lists of modules.
#ifndef BRINDLE_TESTS_SUPPORT_DIFF_TREES_H_
#define BRINDLE_TESTS_SUPPORT_DIFF_TREES_H_

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "metrics/counters.h"
#include "report/tree.h"

namespace brindle::test {

using report::NodeKind;

// The counters of a module of `n` times nine lines: five of code, three of
// comments and one blank. Each counter has a value of its own, so that a
// writer that puts one in another's place shows it.
inline Counters Lines(int64_t n) {
  Counters c;
  c.TotalLines = 9 * n;
  c.CodeLines = 5 * n;
  c.CommentLines = 3 * n;
  c.BlankLines = n;
  c.Terminators = 4 * n;
  c.TotalChars = 60 * n;
  c.CodeChars = 30 * n;
  return c;
}

// A tree of modules given by path ("lib/net/b": module b in lib/net; "lib/":
// the files with an empty base name in lib), each directory made where it
// first appears, directories rolled up as the report does.
inline report::Tree MakeTree(const std::vector<std::pair<std::string, Counters>>& modules,
                             std::string root = ".") {
  report::Tree tree(std::move(root));
  tree.Nodes[0].Name = tree.RootPath;
  std::map<std::string, int32_t> dirs{{"", 0}};
  for (const auto& [path, counts] : modules) {
    const size_t slash = path.rfind('/');
    const std::string dirPath = slash == std::string::npos ? "" : path.substr(0, slash);
    int32_t dir = 0;
    std::string sofar;
    for (size_t start = 0; start < dirPath.size();) {
      size_t end = dirPath.find('/', start);
      if (end == std::string::npos) end = dirPath.size();
      const std::string name = dirPath.substr(start, end - start);
      sofar += (sofar.empty() ? "" : "/") + name;
      auto [it, added] = dirs.try_emplace(sofar, 0);
      if (added) it->second = tree.AddChild(dir, NodeKind::Directory, name);
      dir = it->second;
      start = end + 1;
    }
    const int32_t module = tree.AddChild(
        dir, NodeKind::Module, slash == std::string::npos ? path : path.substr(slash + 1));
    tree.Nodes[static_cast<size_t>(module)].Counts = counts;
    tree.Nodes[static_cast<size_t>(module)].Members = 1;
  }
  // A module's directory comes before it, so from the back each node is
  // whole before it is added to its parent.
  for (size_t i = tree.Nodes.size(); i-- > 1;) {
    report::Node& node = tree.Nodes[i];
    report::Node& parent = tree.Nodes[static_cast<size_t>(node.Parent)];
    parent.Counts += node.Counts;
    parent.Members += node.Members;
  }
  return tree;
}

}  // namespace brindle::test

#endif  // BRINDLE_TESTS_SUPPORT_DIFF_TREES_H_
