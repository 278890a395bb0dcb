// The commits of a history and their order: oldest first, a parent before
// its children, and of the commits whose parents are all placed, the one
// with the earliest committer time first (ties by id).
#ifndef BRINDLE_HISTORY_REVISION_WALK_H_
#define BRINDLE_HISTORY_REVISION_WALK_H_

#include <git2.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "history/repository.h"

namespace brindle::history {

struct CommitInfo {
  git_oid Id{};
  git_oid TreeId{};
  std::vector<git_oid> Parents;  // all of them, as the commit names them
  int64_t AuthorTime = 0;        // seconds since 1970 (UTC)
  int64_t CommitterTime = 0;
  std::string Subject;
};

// The commits of `ranges` (each a revision, ^REV, A..B or A...B; none means
// HEAD), only first parents with `firstParent`, in the order above; each is
// handed to `found`, if given, as the walk reads it, newest first. Throws
// Trouble for an unknown revision or an empty range.
std::vector<CommitInfo> WalkRevisions(
    const Repository& repository, const std::vector<std::string>& ranges, bool firstParent,
    const std::function<void(const CommitInfo&)>& found = nullptr);

// `commits` in the order above; with `firstParent`, only first parents count
// as parents.
void OrderCommits(std::vector<CommitInfo>& commits, bool firstParent = false);

}  // namespace brindle::history

#endif  // BRINDLE_HISTORY_REVISION_WALK_H_
