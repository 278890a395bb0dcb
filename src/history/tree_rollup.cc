/*
 * Adds up file counts through directory trees in two stages. RollUpTrees works out for each tree
 * the sums and flags that hold whatever commit it appears in, and keeps them in its TreeInfo.
 * CommitCounts then answers for one commit: it takes those sums as they stand where no link lies
 * below, and goes down only where one does, resolving links from that commit's root.
 * MissingObjects and CommitCounts::Tree rely on the flags, so RollUpTrees must have run first.
 */
#include "history/tree_rollup.h"

#include <algorithm>
#include <atomic>

#include "history/blob_counts.h"

namespace brindle::history {
namespace {

// A tree being summed by CommitCounts::Tree and the index of its next sub-directory. While Next is
// 0, the tree's own files are still to be added.
struct Frame {
  const TreeInfo* Tree;
  size_t Next;
};

// A tree's own files, counted when they depend on nothing else.
void AddOwnFiles(ObjectTable& table, TreeInfo& tree) {
  tree.MissingBelow = tree.Missing;
  for (uint32_t file : tree.Files) {
    // What a link names depends on the commit, so it adds nothing to Total and only raises flags.
    // The Total of a tree with LinksBelow set is therefore partial and no sum of the directory.
    if ((file & kLinkBit) != 0) {
      tree.LinksBelow = true;
      if (table.Link(file).Missing) tree.MissingBelow = true;
      continue;
    }
    const BlobInfo& blob = table.Blob(file);
    if (blob.Missing) {
      tree.MissingBelow = true;
    } else {
      tree.Total += blob.Counts;
      ++tree.FilesBelow;
    }
  }
}

std::string JoinPath(const std::string& path, const std::string& name) {
  return path.empty() ? name : path + '/' + name;
}

std::string Joined(const std::vector<std::string>& dir, const std::string& name) {
  std::string path;
  for (const std::string& part : dir) path += part + '/';
  return path + name;
}

}  // namespace

// Needs each unrolled tree once in `trees`: the first pass would add a repeated tree's files
// twice, and the second adds no tree's own files, so a sub-tree left out would lack them. Trees
// rolled by an earlier call are passed over.
void RollUpTrees(ObjectTable& table, const std::vector<TreeInfo*>& trees, Workers& workers) {
  // Most of the work, each file of each tree, needs no other tree: it is
  // shared out first, and the trees then take their sub-trees' sums.
  constexpr size_t kRun = 1024;
  std::atomic<size_t> taken{0};
  workers.Share([&] {
    for (;;) {
      // With 2500 trees the runs start at 0, 1024 and 2048, the last ending at 2500; a thread
      // handed 3072 or more is done.
      const size_t first = taken.fetch_add(kRun);
      if (first >= trees.size()) return;
      const size_t last = std::min(trees.size(), first + kRun);
      for (size_t i = first; i < last; ++i)
        if (!trees[i]->Rolled) AddOwnFiles(table, *trees[i]);
    }
  });
  std::vector<TreeInfo*> stack;
  std::vector<size_t> next;
  for (TreeInfo* start : trees) {
    if (start->Rolled) continue;
    stack.assign(1, start);
    next.assign(1, 0);
    while (!stack.empty()) {
      TreeInfo& tree = *stack.back();
      size_t& i = next.back();
      while (i < tree.Subdirs.size() && (tree.Subdirs[i] == nullptr || tree.Subdirs[i]->Rolled))
        ++i;
      // The child is summed before its parent. `i` stays on it: when the parent is on top again
      // the child is Rolled, and the loop above steps past it. `i` must not be used after the
      // pushes, which may move what it refers to.
      if (i < tree.Subdirs.size()) {
        TreeInfo* child = tree.Subdirs[i];
        stack.push_back(child);
        next.push_back(0);
        continue;
      }
      // Every sub-tree is final by now. One listed under two names was summed once but is added
      // twice, as its files lie at two paths.
      for (const TreeInfo* subdir : tree.Subdirs) {
        if (subdir == nullptr) continue;
        tree.LinksBelow |= subdir->LinksBelow;
        tree.MissingBelow |= subdir->MissingBelow;
        tree.Total += subdir->Total;
        tree.FilesBelow += subdir->FilesBelow;
      }
      tree.Rolled = true;
      stack.pop_back();
      next.pop_back();
    }
  }
}

// Goes only into trees marked MissingBelow. An object met at two paths is listed for each.
std::vector<MissingObject> MissingObjects(ObjectTable& table, const TreeInfo* root) {
  std::vector<MissingObject> found;
  if (!root->MissingBelow) return found;
  struct Item {
    const TreeInfo* Tree;
    std::string Path;
  };
  std::vector<Item> stack = {{root, std::string()}};
  while (!stack.empty()) {
    Item item = std::move(stack.back());
    stack.pop_back();
    if (item.Tree->Missing) {
      found.push_back({item.Tree->Id, item.Path});
      continue;
    }
    const TreeInfo& tree = *item.Tree;
    for (size_t i = 0; i < tree.Files.size(); ++i) {
      const uint32_t file = tree.Files[i];
      const bool link = (file & kLinkBit) != 0;
      if (link ? table.Link(file).Missing : table.Blob(file).Missing)
        found.push_back({link ? table.Link(file).Id : table.Blob(file).Id,
                         JoinPath(item.Path, *tree.Names->FileNames[i])});
    }
    // Pushed in reverse, so paths come in the walk's order.
    for (size_t i = tree.Subdirs.size(); i-- > 0;)
      if (tree.Subdirs[i] != nullptr && tree.Subdirs[i]->MissingBelow)
        stack.push_back({tree.Subdirs[i], JoinPath(item.Path, *tree.Names->DirNames[i])});
  }
  return found;
}

std::optional<git_oid> CommitCounts::LinkBlob(const std::string& target,
                                              const std::vector<std::string>& dir,
                                              const std::string& path) {
  if (!reader_) reader_.emplace(repo_, revision_);
  try {
    // For a `dir` of "a" and "b" the chain of places gets the paths "", "a" and "a/b".
    std::vector<Place> places = {{reader_->Get(root_, std::string()), std::string()}};
    for (const std::string& name : dir) {
      const git_tree_entry* entry = git_tree_entry_byname(places.back().tree, name.c_str());
      if (entry == nullptr) return std::nullopt;
      const std::string at = JoinPath(places.back().path, name);
      places.push_back({reader_->Get(*git_tree_entry_id(entry), at), at});
    }
    const LinkTarget found = ResolveLink(*reader_, std::move(places), target);
    if (found.kind != LinkTarget::Kind::File) return std::nullopt;
    return found.blob;
  } catch (const Trouble& trouble) {
    // Only a missing object, and only with skipMissing_, becomes a link to nothing; other trouble
    // goes on to the caller.
    if (!trouble.missing || !skipMissing_) throw;
    missing_.push_back(path);
    return std::nullopt;
  }
}

std::optional<Counters> CommitCounts::File(uint32_t file, const std::string& name,
                                           const std::vector<std::string>& dir) {
  if ((file & kLinkBit) == 0) {
    const BlobInfo& blob = table_.Blob(file);
    if (blob.Missing) return std::nullopt;
    return blob.Counts;
  }
  const LinkInfo& link = table_.Link(file);
  if (link.Missing) return std::nullopt;
  const std::string path = Joined(dir, name);
  const std::optional<git_oid> id = LinkBlob(link.Target, dir, path);
  if (!id) return std::nullopt;
  BlobInfo* blob = table_.FindBlob(*id);
  if (blob == nullptr) {
    // A target no tree lists as a source file: counted here, once.
    blob = table_.InternBlob(*id);
    CountBlob(odb_, *blob);
  }
  if (blob->Missing) {
    if (!skipMissing_) ThrowMissing(*id, path, revision_);
    missing_.push_back(path);
    return std::nullopt;
  }
  return blob->Counts;
}

// `topDir` must be the path of `tree` below the root, because links are resolved from it. `stack`
// and `sums` grow and shrink together, and `dir` holds `topDir` plus one name for each frame after
// the first.
Rollup CommitCounts::Tree(const TreeInfo* tree, const std::vector<std::string>& topDir) {
  if (!tree->LinksBelow) return {tree->Total, tree->FilesBelow};
  // Only the trees with links below are gone into; the rest are rolled up.
  std::vector<std::string> dir = topDir;
  std::vector<Frame> stack = {{tree, 0}};
  std::vector<Rollup> sums(1);
  for (;;) {
    Frame& frame = stack.back();
    const TreeInfo& here = *frame.Tree;
    if (frame.Next == 0) {
      for (size_t i = 0; i < here.Files.size(); ++i) {
        if (std::optional<Counters> counts = File(here.Files[i], *here.Names->FileNames[i], dir)) {
          sums.back().Total += *counts;
          ++sums.back().Files;
        }
      }
    }
    while (frame.Next < here.Subdirs.size()) {
      const TreeInfo* subdir = here.Subdirs[frame.Next];
      if (subdir == nullptr || subdir->LinksBelow) break;
      sums.back().Total += subdir->Total;
      sums.back().Files += subdir->FilesBelow;
      ++frame.Next;
    }
    if (frame.Next < here.Subdirs.size()) {
      // Advanced before the push, which may leave `frame` dangling; on return the tree goes on
      // with the next sub-directory.
      const size_t at = frame.Next++;
      const TreeInfo* subdir = here.Subdirs[at];
      if (subdir == nullptr) continue;
      dir.push_back(*here.Names->DirNames[at]);
      stack.push_back({subdir, 0});
      sums.emplace_back();
      continue;
    }
    const Rollup done = sums.back();
    stack.pop_back();
    sums.pop_back();
    // The first frame put no name on `dir`, so this return comes before the pop.
    if (stack.empty()) return done;
    dir.pop_back();
    sums.back().Total += done.Total;
    sums.back().Files += done.Files;
  }
}

}  // namespace brindle::history
