// The roll-up of a directory: what its rows add up to. A tree's roll-up
// depends on the tree alone unless a link lies below it, since a link may
// name a file elsewhere in the commit; those are worked out per commit.
#ifndef BRINDLE_HISTORY_TREE_ROLLUP_H_
#define BRINDLE_HISTORY_TREE_ROLLUP_H_

#include <git2.h>

#include <optional>
#include <string>
#include <vector>

#include "history/git_tree_walk.h"
#include "history/object_table.h"
#include "history/workers.h"
#include "metrics/counters.h"

namespace brindle::history {

// Fills LinksBelow, MissingBelow and, where no link lies below, the
// roll-up of every tree in `trees` once all are read, each tree's own files
// summed on the threads of `workers`. No recursion: a tree may be thousands
// of levels deep.
void RollUpTrees(ObjectTable& table, const std::vector<TreeInfo*>& trees, Workers& workers);

struct Rollup {
  Counters Total;
  int64_t Files = 0;  // the directory has rows only when some file is below
};

// The objects below `root` that the repository lacks (trees, blobs, the
// blobs of links), with their paths from the top ("" for the top itself).
struct MissingObject {
  git_oid Id;
  std::string Path;
};
std::vector<MissingObject> MissingObjects(ObjectTable& table, const TreeInfo* root);

// The counts of one commit's files and directories.
class CommitCounts {
 public:
  // `odb` counts a link's target that no tree listed as a source file;
  // `revision` names the commit in messages. With `skipMissing`, a link
  // whose lookup meets a missing object counts as a link to nothing and is
  // kept in MissingLinks(); otherwise it is the run's failure.
  CommitCounts(git_repository* repo, git_odb* odb, ObjectTable& table, const git_oid& root,
               std::string revision, bool skipMissing)
      : repo_(repo),
        odb_(odb),
        table_(table),
        root_(root),
        revision_(std::move(revision)),
        skipMissing_(skipMissing) {}

  // The file `file` (a blob's or link's number) named `name` in the
  // directory `dir` (its components below the root): none when the walk
  // would not list it (a link to nothing, a missing blob).
  std::optional<Counters> File(uint32_t file, const std::string& name,
                               const std::vector<std::string>& dir);
  Rollup Tree(const TreeInfo* tree, const std::vector<std::string>& topDir);

  const std::vector<std::string>& MissingLinks() const { return missing_; }

 private:
  std::optional<git_oid> LinkBlob(const std::string& target, const std::vector<std::string>& dir,
                                  const std::string& path);

  git_repository* repo_;
  git_odb* odb_;
  ObjectTable& table_;
  git_oid root_;
  std::string revision_;
  bool skipMissing_;
  // The commit's trees read for its links, made at the first link.
  std::optional<TreeReader> reader_;
  std::vector<std::string> missing_;
};

}  // namespace brindle::history

#endif  // BRINDLE_HISTORY_TREE_ROLLUP_H_
