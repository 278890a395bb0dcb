#include "change/largest.h"

#include <algorithm>

#include "metrics/report_format.h"
#include "report/depth_first.h"

namespace brindle::change {

std::vector<int32_t> WalkOrder(const UnionTree& tree) {
  std::vector<int32_t> order;
  order.reserve(tree.Nodes.size());
  report::VisitDepthFirst(
      tree.Nodes, "", '/',
      [&](int32_t index, const std::string&) {
        order.push_back(index);
        return true;
      },
      [](int32_t) {});
  return order;
}

std::vector<int32_t> LargestChanges(const UnionTree& tree, const std::vector<int32_t>& walk,
                                    int column, size_t count) {
  struct Candidate {
    uint64_t Size;  // the absolute change; counts are below 2^63, so it fits
    size_t Place;   // in walk order
    int32_t Node;
  };
  // A directory with one part that moved moved by just as much: that part
  // stands for it, so that a chain of directories is one row.
  std::vector<int32_t> partsMoved(tree.Nodes.size(), 0);
  for (const DiffNode& node : tree.Nodes) {
    if (node.Parent >= 0 && node.State != Status::Same)
      ++partsMoved[static_cast<size_t>(node.Parent)];
  }
  std::vector<Candidate> candidates;
  for (size_t place = 0; place < walk.size(); ++place) {
    const DiffNode& node = tree.Nodes[static_cast<size_t>(walk[place])];
    if (node.Parent < 0 || node.State == Status::Same) continue;
    const Status above = tree.Nodes[static_cast<size_t>(node.Parent)].State;
    if (above == Status::Added || above == Status::Removed) continue;
    if (node.Kind == NodeKind::Directory && node.State == Status::Changed &&
        partsMoved[static_cast<size_t>(walk[place])] == 1)
      continue;
    const int64_t change = Change(node).*kCounterColumns[column].Field;
    const uint64_t size =
        change < 0 ? 0 - static_cast<uint64_t>(change) : static_cast<uint64_t>(change);
    candidates.push_back({size, place, walk[place]});
  }
  const auto larger = [](const Candidate& a, const Candidate& b) {
    return a.Size != b.Size ? a.Size > b.Size : a.Place < b.Place;
  };
  // Only the first `count` are ordered: a tree of many changes costs a
  // linear pass, not a sort of all of them.
  count = std::min(count, candidates.size());
  std::partial_sort(candidates.begin(), candidates.begin() + static_cast<ptrdiff_t>(count),
                    candidates.end(), larger);
  std::vector<int32_t> out;
  out.reserve(count);
  for (size_t i = 0; i < count; ++i) out.push_back(candidates[i].Node);
  return out;
}

}  // namespace brindle::change
