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
    if (file.Link != nullptr) {
      tree.LinksBelow = true;
      if (file.Link->Missing) tree.MissingBelow = true;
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

std::vector<MissingObject> MissingObjects(const TreeInfo* root) {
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
    for (const FileEntry& file : item.Tree->Files) {
      if (file.Link != nullptr ? file.Link->Missing : file.Blob->Missing)
        found.push_back({file.Link != nullptr ? file.Link->Id : file.Blob->Id,
                         JoinPath(item.Path, *file.Name)});
    }
    // Pushed in reverse, so paths come in the walk's order.
    for (auto it = item.Tree->Subdirs.rbegin(); it != item.Tree->Subdirs.rend(); ++it)
      if (it->Tree != nullptr && it->Tree->MissingBelow)
        stack.push_back({it->Tree, JoinPath(item.Path, *it->Name)});
  }
  return found;
}

std::optional<git_oid> CommitCounts::LinkBlob(const std::string& target,
                                              const std::vector<std::string>& dir,
                                              const std::string& path) {
  if (!reader_) reader_.emplace(repo_, revision_);
  try {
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
    if (!trouble.missing || !skipMissing_) throw;
    missing_.push_back(path);
    return std::nullopt;
  }
}

std::optional<Counters> CommitCounts::File(const FileEntry& file,
                                           const std::vector<std::string>& dir) {
  if (file.Link == nullptr) {
    if (file.Blob->Missing) return std::nullopt;
    return file.Blob->Counts;
  }
  if (file.Link->Missing) return std::nullopt;
  const std::string path = Joined(dir, *file.Name);
  const std::optional<git_oid> id = LinkBlob(file.Link->Target, dir, path);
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
      dir.push_back(*subdir.Name);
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
