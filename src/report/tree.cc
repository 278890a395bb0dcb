/*
 * Keeps the tree in one flat vector whose nodes refer to each other by index, and rebuilds paths
 * by climbing parents.
 */
#include "report/tree.h"

#include <utility>

namespace brindle::report {

Tree::Tree(std::string rootPath) : RootPath(std::move(rootPath)) { Nodes.emplace_back(); }

int32_t Tree::AddChild(int32_t parent, NodeKind kind, std::string name) {
  const auto index = static_cast<int32_t>(Nodes.size());
  Node node;
  node.Kind = kind;
  node.Name = std::move(name);
  node.Parent = parent;
  Nodes.push_back(std::move(node));
  // The parent is looked up after the push, which may reallocate Nodes.
  Nodes[static_cast<size_t>(parent)].Children.push_back(index);
  return index;
}

std::string Tree::PathOf(int32_t node) const {
  std::vector<int32_t> chain;
  // Index 0 ends the climb, so the root adds neither separator nor name.
  for (int32_t n = node; n > 0; n = Nodes[static_cast<size_t>(n)].Parent) chain.push_back(n);
  std::string path = RootPath;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    path += Separator;
    path += Nodes[static_cast<size_t>(*it)].Name;
  }
  return path;
}

size_t Tree::DirectoryCount() const {
  size_t count = 0;
  // The root counts too: with one sub-directory the result is 2.
  for (const Node& n : Nodes) count += n.Kind == NodeKind::Directory;
  return count;
}

}  // namespace brindle::report
