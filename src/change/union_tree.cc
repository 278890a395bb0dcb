#include "change/union_tree.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "metrics/report_format.h"
#include "report/printable.h"

namespace brindle::change {
namespace {

using report::Node;
using report::Tree;

constexpr int32_t kNone = -1;

// One child of a directory as the union sees it: a module's rows of one name
// taken together, or a sub-directory (its report node in `Node`). `Rows` are
// the report nodes it is made of.
struct Child {
  std::string_view Name;
  Counters Counts;
  int32_t Node = kNone;
  std::vector<int32_t> Rows;
};

struct Children {
  std::vector<Child> Modules;
  std::vector<Child> Directories;
};

Children ChildrenOf(const Tree& tree, int32_t dir) {
  Children out;
  if (dir == kNone) return out;
  std::unordered_map<std::string_view, size_t> modules;
  for (int32_t index : tree.Nodes[static_cast<size_t>(dir)].Children) {
    const Node& node = tree.Nodes[static_cast<size_t>(index)];
    if (node.Kind == NodeKind::Directory) {
      out.Directories.push_back({node.Name, node.Counts, index, {index}});
      continue;
    }
    const auto [it, added] = modules.try_emplace(node.Name, out.Modules.size());
    if (added) {
      out.Modules.push_back({node.Name, node.Counts, index, {index}});
    } else {
      out.Modules[it->second].Counts += node.Counts;
      out.Modules[it->second].Rows.push_back(index);
    }
  }
  return out;
}

// The two lists matched by name, in the union's order: the new list's order,
// each entry only the old list has placed after the old entry it followed
// (the first ones before everything). A name that occurs more than once on a
// side is matched occurrence by occurrence. Each pair is (old index, new
// index), kNone for the side that lacks it.
std::vector<std::pair<int32_t, int32_t>> Match(const std::vector<Child>& before,
                                               const std::vector<Child>& after) {
  const auto count = static_cast<int32_t>(before.size());
  // For each name, the chain of its old occurrences not matched yet.
  std::unordered_map<std::string_view, std::pair<int32_t, int32_t>> chains;  // first, last
  std::vector<int32_t> nextSame(before.size(), kNone);
  for (int32_t i = 0; i < count; ++i) {
    const auto [it, added] = chains.try_emplace(before[static_cast<size_t>(i)].Name, i, i);
    if (!added) {
      nextSame[static_cast<size_t>(it->second.second)] = i;
      it->second.second = i;
    }
  }
  std::vector<int32_t> partnerOfOld(before.size(), kNone);
  std::vector<int32_t> partnerOfNew(after.size(), kNone);
  for (size_t j = 0; j < after.size(); ++j) {
    const auto it = chains.find(after[j].Name);
    if (it == chains.end() || it->second.first == kNone) continue;
    const int32_t i = it->second.first;
    it->second.first = nextSame[static_cast<size_t>(i)];
    partnerOfOld[static_cast<size_t>(i)] = static_cast<int32_t>(j);
    partnerOfNew[j] = i;
  }

  std::vector<std::pair<int32_t, int32_t>> order;
  order.reserve(before.size() + after.size());
  auto onlyOldAfter = [&](int32_t i) {
    for (int32_t k = i + 1; k < count && partnerOfOld[static_cast<size_t>(k)] == kNone; ++k)
      order.emplace_back(k, kNone);
  };
  onlyOldAfter(kNone);
  for (size_t j = 0; j < after.size(); ++j) {
    const int32_t i = partnerOfNew[j];
    order.emplace_back(i, static_cast<int32_t>(j));
    if (i != kNone) onlyOldAfter(i);
  }
  return order;
}

}  // namespace

const char* StatusName(Status status) {
  switch (status) {
    case Status::Same:
      return "same";
    case Status::Changed:
      return "changed";
    case Status::Added:
      return "added";
    case Status::Removed:
      return "removed";
  }
  return "";
}

std::string UnionTree::PathOf(int32_t node) const {
  std::vector<int32_t> chain;
  for (int32_t n = node; n > 0; n = Nodes[static_cast<size_t>(n)].Parent) chain.push_back(n);
  std::string path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!path.empty() || it != chain.rbegin()) path += '/';
    path += Nodes[static_cast<size_t>(*it)].Name;
  }
  return path;
}

Counters Change(const DiffNode& node) {
  Counters change;
  // Both sides are counts of at least 0, so the difference cannot overflow.
  for (const CounterColumn& column : kCounterColumns)
    change.*column.Field = node.After.*column.Field - node.Before.*column.Field;
  return change;
}

ModuleCounts CountModules(const UnionTree& tree) {
  ModuleCounts counts;
  for (const DiffNode& node : tree.Nodes) {
    if (node.Kind != NodeKind::Module) continue;
    counts.Before += node.InBefore;
    counts.After += node.InAfter;
    counts.Both += node.InBefore && node.InAfter;
  }
  return counts;
}

std::string FewPathsInCommon(const UnionTree& tree) {
  const ModuleCounts counts = CountModules(tree);
  const int64_t smaller = std::min(counts.Before, counts.After);
  if (counts.Both * 2 >= smaller) return {};
  return "few paths in common: only " + std::to_string(counts.Both) + " of the " +
         std::to_string(smaller) + (smaller == 1 ? " module" : " modules") +
         " of the smaller report are in the other (roots " + report::Printable(tree.BeforeRoot) +
         " and " + report::Printable(tree.AfterRoot) + ")";
}

UnionTree BuildUnion(const Tree& before, const Tree& after) {
  UnionTree tree;
  tree.BeforeRoot = before.RootPath;
  tree.AfterRoot = after.RootPath;
  DiffNode root;
  root.Name = after.Root().Name;
  root.InBefore = root.InAfter = true;
  root.Before = before.Root().Counts;
  root.After = after.Root().Counts;
  tree.Nodes.push_back(std::move(root));
  tree.OfAfter.assign(after.Nodes.size(), kNone);
  tree.OfAfter[0] = 0;

  // Level by level without recursion: a tree may be thousands of levels deep.
  struct Pending {
    int32_t Union;
    int32_t Before;  // the directory in each report, kNone where it is not
    int32_t After;
  };
  std::vector<Pending> pending{{0, 0, 0}};
  while (!pending.empty()) {
    const Pending dir = pending.back();
    pending.pop_back();
    const Children old = ChildrenOf(before, dir.Before);
    const Children now = ChildrenOf(after, dir.After);
    for (NodeKind kind : {NodeKind::Module, NodeKind::Directory}) {
      const bool modules = kind == NodeKind::Module;
      const std::vector<Child>& oldList = modules ? old.Modules : old.Directories;
      const std::vector<Child>& newList = modules ? now.Modules : now.Directories;
      for (const auto& [i, j] : Match(oldList, newList)) {
        DiffNode node;
        node.Kind = kind;
        node.Parent = dir.Union;
        const Child* o = i == kNone ? nullptr : &oldList[static_cast<size_t>(i)];
        const Child* n = j == kNone ? nullptr : &newList[static_cast<size_t>(j)];
        node.Name = std::string(n ? n->Name : o->Name);
        node.InBefore = o != nullptr;
        node.InAfter = n != nullptr;
        if (o) node.Before = o->Counts;
        if (n) node.After = n->Counts;
        const auto index = static_cast<int32_t>(tree.Nodes.size());
        if (n) {
          for (int32_t row : n->Rows) tree.OfAfter[static_cast<size_t>(row)] = index;
        }
        tree.Nodes.push_back(std::move(node));
        tree.Nodes[static_cast<size_t>(dir.Union)].Children.push_back(index);
        if (!modules) pending.push_back({index, o ? o->Node : kNone, n ? n->Node : kNone});
      }
    }
  }

  // Children come after their parent, so from the back every node is settled
  // before the directory above it.
  std::vector<bool> belowChanged(tree.Nodes.size(), false);
  for (size_t i = tree.Nodes.size(); i-- > 0;) {
    DiffNode& node = tree.Nodes[i];
    if (!node.InBefore) {
      node.State = Status::Added;
    } else if (!node.InAfter) {
      node.State = Status::Removed;
    } else if (node.Before != node.After || belowChanged[i]) {
      node.State = Status::Changed;
    }
    if (node.State != Status::Same && node.Parent >= 0)
      belowChanged[static_cast<size_t>(node.Parent)] = true;
  }
  return tree;
}

}  // namespace brindle::change
