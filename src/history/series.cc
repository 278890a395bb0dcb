/*
 * Merges the trees of successive commits into one and records, for each directory and module, the
 * commits at which its counters changed. AddCommit walks the previous root and the new one side by
 * side, skips pairs that need no new look, and passes the values to Set, which opens a run only on
 * a change. Nodes refer to each other by their number in one vector, and index_ runs parallel to
 * it. Commits must come in order, and Finish sorts the children afterwards.
 */
#include "history/series.h"

#include <algorithm>

#include "platform/platform.h"

namespace brindle::history {
namespace {

using report::NodeKind;

bool HasLink(const uint32_t* files, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i)
    if ((files[i] & kLinkBit) != 0) return true;
  return false;
}

bool SameRun(const Run& run, const Counters* counts) {
  if (counts == nullptr) return !run.Present;
  return run.Present && run.Counts == *counts;
}

}  // namespace

SeriesTree::SeriesTree() {
  nodes_.emplace_back();
  nodes_[0].Name = ".";
  index_.emplace_back();
}

// Equal text at another address would make a second node, because the key is built from the
// address of `name`.
int32_t SeriesTree::Child(int32_t parent, NodeKind kind, const std::string& name) {
  auto [it, made] = index_[static_cast<size_t>(parent)].try_emplace(Key(kind, name), 0);
  if (made) {
    it->second = static_cast<int32_t>(nodes_.size());
    SeriesNode node;
    node.Kind = kind;
    node.Name = name;
    node.Parent = parent;
    nodes_.push_back(std::move(node));
    index_.emplace_back();
    // The parent is looked up by number again here, because push_back may have moved the nodes.
    nodes_[static_cast<size_t>(parent)].Children.push_back(it->second);
  }
  return it->second;
}

// A node without runs has no row from the first commit on.
void SeriesTree::Set(int32_t node, uint32_t index, const Counters* counts) {
  std::vector<Run>& runs = nodes_[static_cast<size_t>(node)].Runs;
  // Set twice in one commit (absent first, then found): the last one holds.
  if (!runs.empty() && runs.back().From == index) runs.pop_back();
  // Compares with the run left after that removal: given counters X from 0, then an absence and X
  // again both at 3, the absent run is gone and nothing is added.
  if (runs.empty() ? counts == nullptr : SameRun(runs.back(), counts)) return;
  Run run;
  run.From = index;
  run.Present = counts != nullptr;
  if (counts != nullptr) run.Counts = *counts;
  runs.push_back(run);
}

int32_t SeriesTree::Find(int32_t parent, NodeKind kind, const std::string& name) const {
  const auto& children = index_[static_cast<size_t>(parent)];
  auto it = children.find(Key(kind, name));
  return it == children.end() ? -1 : it->second;
}

void SeriesTree::Absent(int32_t parent, NodeKind kind, const std::string& name, uint32_t index) {
  const int32_t node = Find(parent, kind, name);
  if (node >= 0) Set(node, index, nullptr);
}

void SeriesTree::AddCommit(uint32_t index, const TreeInfo* root, CommitCounts& counts) {
  struct Work {
    int32_t Node;  // -1: not made yet
    int32_t Parent;
    const std::string* Name;
    const TreeInfo* Before;
    const TreeInfo* Now;
    size_t Depth;  // components of `dir` that are this directory's path
  };
  const TreeInfo* before = started_ ? before_ : nullptr;
  started_ = true;
  // Only the pointer is kept, so the tree must live until the next call.
  before_ = root;
  std::vector<std::string> dir;
  std::vector<Work> stack = {{0, -1, nullptr, before, root, 0}};
  while (!stack.empty()) {
    Work work = stack.back();
    stack.pop_back();
    if (work.Before == work.Now && (work.Now == nullptr || !work.Now->LinksBelow)) continue;
    // Cuts the path back to the parent's before adding the name: after src/a/b, an entry c of
    // depth 1 keeps src and gives src/c.
    dir.resize(work.Depth);
    if (work.Name != nullptr) dir.push_back(*work.Name);
    Rollup sum;
    if (work.Now != nullptr) sum = counts.Tree(work.Now, dir);
    if (sum.Files > 0) {
      if (work.Node < 0) work.Node = Child(work.Parent, NodeKind::Directory, *work.Name);
      Set(work.Node, index, &sum.Total);
    } else if (work.Node >= 0) {
      // The walk still goes on below, so that modules and sub-directories that had rows are ended
      // too.
      Set(work.Node, index, nullptr);
    } else {
      continue;  // never had a row, nor anything below it
    }
    // Trees of one shape: the same modules and directories, matched by
    // place; a module whose files are the same blobs has not changed.
    const bool sameShape = work.Before != nullptr && work.Now != nullptr &&
                           work.Before->Names != nullptr && work.Before->Names == work.Now->Names;
    if (!sameShape && work.Before != nullptr && work.Before->Names != nullptr) {
      // Each old module is ended first; one that is still listed is set again below at the same
      // index, where Set drops the absent run.
      for (const ModuleEntry& module : work.Before->Names->Modules)
        Absent(work.Node, NodeKind::Module, *module.Base, index);
    }
    if (sum.Files > 0) {
      const Shape& names = *work.Now->Names;
      for (const ModuleEntry& module : names.Modules) {
        const uint32_t* files = work.Now->Files.data() + module.First;
        // Equal file numbers prove a module unchanged only when none is a link, since where a link
        // leads depends on the commit's tree. Equal shapes let module.First serve both trees.
        if (sameShape && !HasLink(files, module.Count) &&
            std::equal(files, files + module.Count, work.Before->Files.data() + module.First))
          continue;
        Counters total;
        bool listed = false;
        for (uint32_t file = module.First; file < module.First + module.Count; ++file) {
          if (std::optional<Counters> one =
                  counts.File(work.Now->Files[file], *names.FileNames[file], dir)) {
            total += *one;
            listed = true;
          }
        }
        if (listed) {
          Set(Child(work.Node, NodeKind::Module, *module.Base), index, &total);
        } else {
          Absent(work.Node, NodeKind::Module, *module.Base, index);
        }
      }
    }
    // The sub-directories of both, matched by name: both lists are in the
    // walk's order.
    static const Shape kNoNames;
    static const std::vector<TreeInfo*> kNone;
    const TreeInfo* was =
        work.Before != nullptr && work.Before->Names != nullptr ? work.Before : nullptr;
    const TreeInfo* is = work.Now != nullptr && work.Now->Names != nullptr ? work.Now : nullptr;
    const auto& oldNames = was != nullptr ? was->Names->DirNames : kNoNames.DirNames;
    const auto& nowNames = is != nullptr ? is->Names->DirNames : kNoNames.DirNames;
    const auto& old = was != nullptr ? was->Subdirs : kNone;
    const auto& now = is != nullptr ? is->Subdirs : kNone;
    const size_t depth = dir.size();
    size_t i = 0;
    size_t j = 0;
    while (i < old.size() || j < now.size()) {
      // -1 is a directory only in the old tree, 1 only in the new one, 0 in both. With old {a, c}
      // and new {b, c} the steps are a, b, then c as a pair.
      const int order = sameShape         ? 0
                        : i == old.size() ? 1
                        : j == now.size() ? -1
                                          : CompareNames(*oldNames[i], *nowNames[j]);
      // This must stay a reference to the table's own string: its address is the key for Find and
      // is kept in the stack entry beyond this loop.
      const std::string& name = order <= 0 ? *oldNames[i] : *nowNames[j];
      const TreeInfo* before = order <= 0 ? old[i] : nullptr;
      const TreeInfo* after = order >= 0 ? now[j] : nullptr;
      if (order <= 0) ++i;
      if (order >= 0) ++j;
      const int32_t node = Find(work.Node, NodeKind::Directory, name);
      if (node < 0 && after == nullptr) continue;
      if (before == after && (after == nullptr || !after->LinksBelow)) continue;
      stack.push_back({node, work.Node, &name, before, after, depth});
    }
  }
}

// Only the lists of children are reordered; the nodes keep their places, so the numbers in Parent,
// Children and index_ still hold.
void SeriesTree::Finish() {
  for (SeriesNode& node : nodes_) {
    std::stable_sort(node.Children.begin(), node.Children.end(), [&](int32_t a, int32_t b) {
      const SeriesNode& x = nodes_[static_cast<size_t>(a)];
      const SeriesNode& y = nodes_[static_cast<size_t>(b)];
      if (x.Kind != y.Kind) return x.Kind == NodeKind::Module;
      return CompareNames(x.Name, y.Name) < 0;
    });
  }
}

}  // namespace brindle::history
