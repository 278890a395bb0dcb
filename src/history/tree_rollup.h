// The roll-up of a directory: what its rows add up to. A tree's roll-up
// depends on the tree alone unless a link lies below it, since a link may
// name a file elsewhere in the commit; those are worked out per commit.
#ifndef BRINDLE_HISTORY_TREE_ROLLUP_H_
#define BRINDLE_HISTORY_TREE_ROLLUP_H_

#include <git2.h>

#include <optional>
#include <string>
#include <vector>

#include "history/link_target.h"
#include "history/object_table.h"
#include "metrics/counters.h"

namespace brindle::history {

// Fills LinksBelow, MissingBelow and, where no link lies below, the
// roll-up of every tree in `trees` once all are read. No recursion: a tree
// may be thousands of levels deep.
void RollUpTrees(const std::vector<TreeInfo*>& trees);

struct Rollup {
  Counters Total;
  int64_t Files = 0;  // the directory has rows only when some file is below
};

// The paths below `root` ("." for the root itself) of the objects the
// repository lacks: trees, blobs and the blobs of links.
std::vector<std::string> MissingPaths(const TreeInfo* root);

// The counts of one commit's files and directories.
class CommitCounts {
 public:
  // `odb` counts a link's target that no tree listed as a source file.
  CommitCounts(git_odb* odb, ObjectTable& table, LinkResolver& resolver, const git_oid& root)
      : odb_(odb), table_(table), resolver_(resolver), root_(root) {}

  // A file of the directory `dir` (its components below the root): none
  // when the walk would not list it (a link to nothing, a missing blob).
  std::optional<Counters> File(const FileEntry& file, const std::vector<std::string>& dir);
  Rollup Tree(const TreeInfo* tree, const std::vector<std::string>& dir);

  // The links whose lookup met an object the repository lacks.
  const std::vector<std::string>& MissingLinks() const { return missing_; }

 private:
  git_odb* odb_;
  ObjectTable& table_;
  LinkResolver& resolver_;
  git_oid root_;
  std::vector<std::string> missing_;
};

}  // namespace brindle::history

#endif  // BRINDLE_HISTORY_TREE_ROLLUP_H_
