/*
 * Turns range expressions into a list of commits with parents first. Each range becomes pushes and
 * hides on one libgit2 walker, which then yields the ids that remain; every commit is copied into
 * a plain CommitInfo, so no libgit2 object is held past its read. When the walk is over the list
 * is sorted anew, since callers are promised another order than the walker's. Failed calls end in
 * a thrown Trouble.
 */
#include "history/revision_walk.h"

#include <algorithm>
#include <queue>
#include <unordered_map>

#include "history/object_table.h"

namespace brindle::history {
namespace {

struct Walk {
  git_revwalk* walk = nullptr;
  ~Walk() { git_revwalk_free(walk); }
};

void Check(int rc, const std::string& what) {
  if (rc < 0) throw Trouble{what + ": " + GitReason()};
}

// The id is returned by value, because the object Resolve hands over is freed at the end of the
// statement.
git_oid CommitId(const Repository& repository, const std::string& revision) {
  // An empty side of a range is HEAD, as in git's A.. and ..B.
  return *git_object_id(
      repository.Resolve(revision.empty() ? "HEAD" : revision, GIT_OBJECT_COMMIT).get());
}

void AddRange(const Repository& repository, git_revwalk* walk, const std::string& range) {
  const std::string from = "cannot walk from " + Quoted(range);
  if (!range.empty() && range[0] == '^') {
    const git_oid id = CommitId(repository, range.substr(1));
    Check(git_revwalk_hide(walk, &id), from);
    return;
  }
  // Finds the first two dots of either form; a third is tested for below. For v1...v2 this is 2,
  // so the left side is the first 2 characters and the right side starts at 5.
  const size_t dots = range.find("..");
  if (dots == std::string::npos || range.empty()) {
    const git_oid id = CommitId(repository, range);
    Check(git_revwalk_push(walk, &id), from);
    return;
  }
  const bool symmetric = range.compare(dots, 3, "...") == 0;
  const git_oid left = CommitId(repository, range.substr(0, dots));
  const git_oid right = CommitId(repository, range.substr(dots + (symmetric ? 3 : 2)));
  Check(git_revwalk_push(walk, &right), from);
  if (!symmetric) {
    Check(git_revwalk_hide(walk, &left), from);
    return;
  }
  // A...B: what either has that the other lacks.
  Check(git_revwalk_push(walk, &left), from);
  git_oidarray bases = {nullptr, 0};
  const git_oid both[2] = {left, right};
  const int rc = git_merge_bases_many(&bases, repository.get(), 2, both);
  // Having no common ancestor is not a failure: the list of bases stays empty, nothing is hidden
  // and both histories are walked whole.
  if (rc < 0 && rc != GIT_ENOTFOUND) Check(rc, "cannot find the merge base of " + Quoted(range));
  for (size_t i = 0; i < bases.count; ++i) Check(git_revwalk_hide(walk, &bases.ids[i]), from);
  git_oidarray_dispose(&bases);
}

CommitInfo ReadCommit(git_repository* repo, const git_oid& id) {
  git_commit* commit = nullptr;
  const int rc = git_commit_lookup(&commit, repo, &id);
  if (rc < 0) ThrowReadFailure(rc, id, "", "commit " + Hex(id));
  CommitInfo info;
  info.Id = id;
  // Everything is copied out before git_commit_free, as these pointers lead into the commit.
  info.TreeId = *git_commit_tree_id(commit);
  const unsigned parents = git_commit_parentcount(commit);
  for (unsigned i = 0; i < parents; ++i) info.Parents.push_back(*git_commit_parent_id(commit, i));
  info.AuthorTime = git_commit_author(commit)->when.time;
  info.CommitterTime = git_commit_committer(commit)->when.time;
  const char* summary = git_commit_summary(commit);
  if (summary != nullptr) info.Subject = summary;
  git_commit_free(commit);
  return info;
}

}  // namespace

std::vector<CommitInfo> WalkRevisions(const Repository& repository,
                                      const std::vector<std::string>& ranges, bool firstParent,
                                      const std::function<void(const CommitInfo&)>& found) {
  git_repository* repo = repository.get();
  Walk walk;
  Check(git_revwalk_new(&walk.walk, repo), "cannot walk the history");
  if (firstParent) git_revwalk_simplify_first_parent(walk.walk);
  if (ranges.empty()) AddRange(repository, walk.walk, "HEAD");
  for (const std::string& range : ranges) AddRange(repository, walk.walk, range);
  std::vector<CommitInfo> commits;
  git_oid id;
  for (;;) {
    const int rc = git_revwalk_next(&id, walk.walk);
    // The end of the walk is itself a negative code, so it is tested before Check, which would
    // throw on it.
    if (rc == GIT_ITEROVER) break;
    Check(rc, "cannot walk the history");
    commits.push_back(ReadCommit(repo, id));
    // The reference is into a vector that still grows, so `found` may use it only during the call.
    if (found) found(commits.back());
  }
  if (commits.empty()) throw Trouble{"the range holds no commits"};
  OrderCommits(commits, firstParent);
  return commits;
}

// A topological sort: `waiting` counts a commit's unplaced parents, `children` leads the other
// way, and placing a commit releases those whose count falls to zero. A parent that is not in the
// list adds nothing to the count.
void OrderCommits(std::vector<CommitInfo>& commits, bool firstParent) {
  std::unordered_map<git_oid, uint32_t, OidHash, OidEqual> index;
  index.reserve(commits.size());
  for (uint32_t i = 0; i < commits.size(); ++i) index.emplace(commits[i].Id, i);
  std::vector<uint32_t> waiting(commits.size(), 0);  // parents not placed yet
  std::vector<std::vector<uint32_t>> children(commits.size());
  for (uint32_t i = 0; i < commits.size(); ++i) {
    const std::vector<git_oid>& parents = commits[i].Parents;
    // Along first parents only the first leads on: the order does not wait
    // for the others, even where they are in the range.
    const size_t leading = firstParent ? std::min<size_t>(parents.size(), 1) : parents.size();
    for (size_t p = 0; p < leading; ++p) {
      auto it = index.find(parents[p]);
      if (it == index.end()) continue;
      ++waiting[i];
      children[it->second].push_back(i);
    }
  }
  // The priority queue puts the greatest element on top, so the comparison is reversed: of commits
  // at times 3 and 4, the one at 4 ranks lower and the one at 3 comes out first.
  auto later = [&](uint32_t a, uint32_t b) {
    if (commits[a].CommitterTime != commits[b].CommitterTime)
      return commits[a].CommitterTime > commits[b].CommitterTime;
    return git_oid_cmp(&commits[a].Id, &commits[b].Id) > 0;
  };
  std::priority_queue<uint32_t, std::vector<uint32_t>, decltype(later)> ready(later);
  for (uint32_t i = 0; i < commits.size(); ++i)
    if (waiting[i] == 0) ready.push(i);
  std::vector<CommitInfo> ordered;
  ordered.reserve(commits.size());
  while (!ready.empty()) {
    const uint32_t next = ready.top();
    ready.pop();
    for (uint32_t child : children[next])
      if (--waiting[child] == 0) ready.push(child);
    ordered.push_back(std::move(commits[next]));
  }
  commits = std::move(ordered);
}

}  // namespace brindle::history
