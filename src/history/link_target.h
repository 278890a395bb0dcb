// What a symbolic link of a commit's tree names, resolved as the kernel
// resolves it in a checkout of that commit.
#ifndef BRINDLE_HISTORY_LINK_TARGET_H_
#define BRINDLE_HISTORY_LINK_TARGET_H_

#include <git2.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "history/object_table.h"

namespace brindle::history {

struct LinkTarget {
  enum class Kind {
    None,     // no file: dangling, a directory, a loop, or outside the tree
    Blob,     // a regular file inside the tree
    Missing,  // a tree or link on the way is not in the repository
  };
  Kind Result = Kind::None;
  git_oid Blob{};
};

// Resolves links in the trees of one repository, keeping the trees it read.
class LinkResolver {
 public:
  explicit LinkResolver(git_repository* repo) : repo_(repo) {}
  ~LinkResolver();
  LinkResolver(const LinkResolver&) = delete;
  LinkResolver& operator=(const LinkResolver&) = delete;

  // The link `target` found in the directory `dir` (its components below
  // the root) of the tree `root`. A target outside the tree (absolute, or
  // climbing above the root) is never read: outside input must not choose
  // which local files are read, so it counts as a link whose target is
  // absent.
  LinkTarget Resolve(const git_oid& root, const std::vector<std::string>& dir,
                     const std::string& target);

 private:
  // The tree `id`, null when the repository lacks it.
  const git_tree* Tree(const git_oid& id);

  git_repository* repo_;
  std::unordered_map<git_oid, git_tree*, OidHash, OidEqual> trees_;
};

}  // namespace brindle::history

#endif  // BRINDLE_HISTORY_LINK_TARGET_H_
