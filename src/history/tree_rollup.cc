#include "history/tree_rollup.h"

#include "history/blob_counts.h"

namespace brindle::history {
namespace {

struct Frame {
  const TreeInfo* Tree;
  size_t Next;
};

// A tree's own files, counted when they depend on nothing else.
void AddOwnFiles(TreeInfo& tree) {
  for (const FileEntry& file : tree.Files) {
    if (file.IsLink) {
      tree.LinksBelow = true;
      if (file.LinkMissing) tree.MissingBelow = true;
    } else if (file.Blob->Missing) {
      tree.MissingBelow = true;
    } else {
      tree.Total += file.Blob->Counts;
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

void RollUpTrees(const std::vector<TreeInfo*>& trees) {
  std::vector<TreeInfo*> stack;
  std::vector<size_t> next;
  for (TreeInfo* start : trees) {
    if (start->Rolled) continue;
    stack.assign(1, start);
    next.assign(1, 0);
    while (!stack.empty()) {
      TreeInfo& tree = *stack.back();
      size_t& i = next.back();
      while (i < tree.Subdirs.size() &&
             (tree.Subdirs[i].Tree == nullptr || tree.Subdirs[i].Tree->Rolled))
        ++i;
      if (i < tree.Subdirs.size()) {
        TreeInfo* child = tree.Subdirs[i].Tree;
        stack.push_back(child);
        next.push_back(0);
        continue;
      }
      tree.MissingBelow = tree.Missing;
      AddOwnFiles(tree);
      for (const SubdirEntry& subdir : tree.Subdirs) {
        if (subdir.Tree == nullptr) continue;
        tree.LinksBelow |= subdir.Tree->LinksBelow;
        tree.MissingBelow |= subdir.Tree->MissingBelow;
        tree.Total += subdir.Tree->Total;
        tree.FilesBelow += subdir.Tree->FilesBelow;
      }
      tree.Rolled = true;
      stack.pop_back();
      next.pop_back();
    }
  }
}

std::vector<std::string> MissingPaths(const TreeInfo* root) {
  std::vector<std::string> paths;
  if (!root->MissingBelow) return paths;
  struct Item {
    const TreeInfo* Tree;
    std::string Path;
  };
  std::vector<Item> stack = {{root, std::string()}};
  while (!stack.empty()) {
    Item item = std::move(stack.back());
    stack.pop_back();
    if (item.Tree->Missing) {
      paths.push_back(item.Path.empty() ? "." : item.Path);
      continue;
    }
    for (const FileEntry& file : item.Tree->Files) {
      if (file.IsLink ? file.LinkMissing : file.Blob->Missing)
        paths.push_back(JoinPath(item.Path, file.Name));
    }
    // Pushed in reverse, so paths come in the walk's order.
    for (auto it = item.Tree->Subdirs.rbegin(); it != item.Tree->Subdirs.rend(); ++it)
      if (it->Tree != nullptr && it->Tree->MissingBelow)
        stack.push_back({it->Tree, JoinPath(item.Path, it->Name)});
  }
  return paths;
}

std::optional<Counters> CommitCounts::File(const FileEntry& file,
                                           const std::vector<std::string>& dir) {
  if (!file.IsLink) {
    if (file.Blob->Missing) return std::nullopt;
    return file.Blob->Counts;
  }
  if (file.LinkMissing) return std::nullopt;
  const LinkTarget target = resolver_.Resolve(root_, dir, file.LinkTarget);
  if (target.Result == LinkTarget::Kind::Missing) {
    missing_.push_back(Joined(dir, file.Name));
    return std::nullopt;
  }
  if (target.Result == LinkTarget::Kind::None) return std::nullopt;
  BlobInfo* blob = table_.FindBlob(target.Blob);
  if (blob == nullptr) {
    // A target no tree lists as a source file: counted here, once.
    blob = table_.InternBlob(target.Blob);
    CountBlob(odb_, *blob);
  }
  if (blob->Missing) {
    missing_.push_back(Joined(dir, file.Name));
    return std::nullopt;
  }
  return blob->Counts;
}

Rollup CommitCounts::Tree(const TreeInfo* top, const std::vector<std::string>& topDir) {
  if (!top->LinksBelow) return {top->Total, top->FilesBelow};
  // Only the trees with links below are gone into; the rest are rolled up.
  std::vector<std::string> dir = topDir;
  std::vector<Frame> stack = {{top, 0}};
  std::vector<Rollup> sums(1);
  for (;;) {
    Frame& frame = stack.back();
    const TreeInfo& tree = *frame.Tree;
    if (frame.Next == 0) {
      for (const FileEntry& file : tree.Files) {
        if (std::optional<Counters> counts = File(file, dir)) {
          sums.back().Total += *counts;
          ++sums.back().Files;
        }
      }
    }
    while (frame.Next < tree.Subdirs.size()) {
      const SubdirEntry& subdir = tree.Subdirs[frame.Next];
      if (subdir.Tree == nullptr || subdir.Tree->LinksBelow) break;
      sums.back().Total += subdir.Tree->Total;
      sums.back().Files += subdir.Tree->FilesBelow;
      ++frame.Next;
    }
    if (frame.Next < tree.Subdirs.size()) {
      const SubdirEntry& subdir = tree.Subdirs[frame.Next++];
      if (subdir.Tree == nullptr) continue;
      dir.push_back(subdir.Name);
      stack.push_back({subdir.Tree, 0});
      sums.emplace_back();
      continue;
    }
    const Rollup done = sums.back();
    stack.pop_back();
    sums.pop_back();
    if (stack.empty()) return done;
    dir.pop_back();
    sums.back().Total += done.Total;
    sums.back().Files += done.Files;
  }
}

}  // namespace brindle::history
