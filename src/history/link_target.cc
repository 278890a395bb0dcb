/*
 * Follows a link's target one path component at a time through git's tree objects. Resolve first
 * descends from the root through `dir`, then works off a queue of components while a stack holds
 * the directories down to the current one: ".." pops the stack, and a link met on the way puts its
 * own components at the queue's front. Trees come through Tree, which keeps those it found until
 * the resolver is destroyed.
 */
#include "history/link_target.h"

#include <deque>

#include "history/history_error.h"

namespace brindle::history {
namespace {

// The kernel's limit on links followed in one lookup (ELOOP beyond it).
constexpr int kMostLinks = 40;

// Puts the components before what `into` already holds: "a/b" ahead of {"c"} gives a, b, c. Empty
// components are kept, so "f/" gives "f" and "", which is how a slash after a file is noticed.
void Split(const std::string& path, std::deque<std::string>& into) {
  std::deque<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t slash = path.find('/', start);
    parts.push_back(path.substr(start, slash - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  into.insert(into.begin(), parts.begin(), parts.end());
}

}  // namespace

LinkResolver::~LinkResolver() {
  for (auto& [id, tree] : trees_) git_tree_free(tree);
}

const git_tree* LinkResolver::Tree(const git_oid& id) {
  auto it = trees_.find(id);
  if (it != trees_.end()) return it->second;
  git_tree* tree = nullptr;
  const int rc = git_tree_lookup(&tree, repo_, &id);
  if (rc == GIT_ENOTFOUND) return nullptr;
  if (rc < 0) throw HistoryError{"cannot read a tree: " + GitMessage(rc)};
  // The map owns the tree from here, so entries borrowed from it stay valid between lookups.
  trees_.emplace(id, tree);
  return tree;
}

LinkTarget LinkResolver::Resolve(const git_oid& root, const std::vector<std::string>& dir,
                                 const std::string& target) {
  LinkTarget missing;
  missing.Result = LinkTarget::Kind::Missing;
  // The directories from the root down to where the lookup stands.
  std::vector<git_oid> stack = {root};
  for (const std::string& name : dir) {
    const git_tree* tree = Tree(stack.back());
    if (tree == nullptr) return missing;
    const git_tree_entry* entry = git_tree_entry_byname(tree, name.c_str());
    if (entry == nullptr || git_tree_entry_type(entry) != GIT_OBJECT_TREE) return {};
    stack.push_back(*git_tree_entry_id(entry));
  }
  std::deque<std::string> rest;
  if (target.empty() || target[0] == '/') return {};
  Split(target, rest);
  // The link being resolved counts as the first, so 39 more may be followed and the next ends the
  // lookup.
  int links = 1;
  while (!rest.empty()) {
    const std::string name = std::move(rest.front());
    rest.pop_front();
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      if (stack.size() == 1) return {};  // above the root: outside the tree
      stack.pop_back();
      continue;
    }
    const git_tree* tree = Tree(stack.back());
    if (tree == nullptr) return missing;
    const git_tree_entry* entry = git_tree_entry_byname(tree, name.c_str());
    if (entry == nullptr) return {};
    switch (git_tree_entry_filemode(entry)) {
      case GIT_FILEMODE_TREE:
        stack.push_back(*git_tree_entry_id(entry));
        break;
      case GIT_FILEMODE_COMMIT:
        // An empty directory: nothing below it, and not a file itself.
        return {};
      case GIT_FILEMODE_LINK: {
        if (++links > kMostLinks) return {};
        git_blob* blob = nullptr;
        const int rc = git_blob_lookup(&blob, repo_, git_tree_entry_id(entry));
        if (rc == GIT_ENOTFOUND) return missing;
        if (rc < 0) throw HistoryError{"cannot read a link's target: " + GitMessage(rc)};
        // The bytes belong to the blob, so they are copied before it is freed.
        const std::string next(static_cast<const char*>(git_blob_rawcontent(blob)),
                               static_cast<size_t>(git_blob_rawsize(blob)));
        git_blob_free(blob);
        if (next.empty() || next[0] == '/') return {};
        // The stack stays as it is: a relative target starts from the directory that holds the
        // link.
        Split(next, rest);
        break;
      }
      default:
        // A file ends the lookup; a slash after it (ENOTDIR) finds nothing.
        if (!rest.empty()) return {};
        LinkTarget found;
        found.Result = LinkTarget::Kind::Blob;
        found.Blob = *git_tree_entry_id(entry);
        return found;
    }
  }
  return {};  // a directory
}

}  // namespace brindle::history
