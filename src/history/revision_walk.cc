#include "history/revision_walk.h"

#include <algorithm>
#include <queue>
#include <unordered_map>

#include "history/history_error.h"
#include "history/object_table.h"

namespace brindle::history {
namespace {

struct Walk {
  git_revwalk* walk = nullptr;
  ~Walk() { git_revwalk_free(walk); }
};

void Check(int rc, const std::string& what) {
  if (rc < 0) throw HistoryError{what + ": " + GitMessage(rc)};
}

// The commit `object` leads to (a tag is followed to its commit).
git_oid CommitOf(git_object* object, const std::string& revision) {
  git_object* commit = nullptr;
  const int rc = git_object_peel(&commit, object, GIT_OBJECT_COMMIT);
  if (rc < 0) throw HistoryError{"not a commit: " + Quoted(revision)};
  git_oid id = *git_object_id(commit);
  git_object_free(commit);
  return id;
}

void AddRange(git_repository* repo, git_revwalk* walk, const std::string& range) {
  if (!range.empty() && range[0] == '^') {
    git_object* object = nullptr;
    if (git_revparse_single(&object, repo, range.c_str() + 1) < 0)
      throw HistoryError{"unknown revision " + Quoted(range.substr(1))};
    const git_oid id = CommitOf(object, range.substr(1));
    git_object_free(object);
    Check(git_revwalk_hide(walk, &id), "cannot walk from " + Quoted(range));
    return;
  }
  git_revspec spec;
  if (git_revparse(&spec, repo, range.c_str()) < 0) {
    throw HistoryError{"unknown revision " + Quoted(range)};
  }
  if ((spec.flags & GIT_REVSPEC_SINGLE) != 0) {
    const git_oid id = CommitOf(spec.from, range);
    git_object_free(spec.from);
    Check(git_revwalk_push(walk, &id), "cannot walk from " + Quoted(range));
    return;
  }
  const git_oid from = CommitOf(spec.from, range);
  const git_oid to = CommitOf(spec.to, range);
  git_object_free(spec.from);
  git_object_free(spec.to);
  Check(git_revwalk_push(walk, &to), "cannot walk from " + Quoted(range));
  if ((spec.flags & GIT_REVSPEC_MERGE_BASE) != 0) {
    // A...B: what either has that the other lacks.
    Check(git_revwalk_push(walk, &from), "cannot walk from " + Quoted(range));
    git_oidarray bases = {nullptr, 0};
    const git_oid both[2] = {from, to};
    const int rc = git_merge_bases_many(&bases, repo, 2, both);
    if (rc < 0 && rc != GIT_ENOTFOUND) Check(rc, "cannot find the merge base of " + Quoted(range));
    for (size_t i = 0; i < bases.count; ++i) git_revwalk_hide(walk, &bases.ids[i]);
    git_oidarray_dispose(&bases);
  } else {
    Check(git_revwalk_hide(walk, &from), "cannot walk from " + Quoted(range));
  }
}

CommitInfo ReadCommit(git_repository* repo, const git_oid& id) {
  git_commit* commit = nullptr;
  const int rc = git_commit_lookup(&commit, repo, &id);
  if (rc < 0) {
    char hex[GIT_OID_HEXSZ + 1];
    git_oid_tostr(hex, sizeof hex, &id);
    throw HistoryError{"cannot read commit " + std::string(hex) + ": " + GitMessage(rc)};
  }
  CommitInfo info;
  info.Id = id;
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

std::vector<CommitInfo> WalkRevisions(git_repository* repo, const std::vector<std::string>& ranges,
                                      bool firstParent) {
  Walk walk;
  Check(git_revwalk_new(&walk.walk, repo), "cannot walk the history");
  if (firstParent) git_revwalk_simplify_first_parent(walk.walk);
  if (ranges.empty()) {
    git_object* head = nullptr;
    if (git_revparse_single(&head, repo, "HEAD") < 0)
      throw HistoryError{"unknown revision 'HEAD': the repository has no commit yet"};
    const git_oid id = CommitOf(head, "HEAD");
    git_object_free(head);
    Check(git_revwalk_push(walk.walk, &id), "cannot walk from 'HEAD'");
  }
  for (const std::string& range : ranges) AddRange(repo, walk.walk, range);
  std::vector<CommitInfo> commits;
  git_oid id;
  for (;;) {
    const int rc = git_revwalk_next(&id, walk.walk);
    if (rc == GIT_ITEROVER) break;
    Check(rc, "cannot walk the history");
    commits.push_back(ReadCommit(repo, id));
  }
  if (commits.empty()) throw HistoryError{"the range holds no commits"};
  if (firstParent) {
    // Only the first parent leads on; the order must not wait for others.
    for (CommitInfo& commit : commits)
      if (commit.Parents.size() > 1) commit.Parents.resize(1);
  }
  OrderCommits(commits);
  return commits;
}

void OrderCommits(std::vector<CommitInfo>& commits) {
  std::unordered_map<git_oid, uint32_t, OidHash, OidEqual> index;
  index.reserve(commits.size());
  for (uint32_t i = 0; i < commits.size(); ++i) index.emplace(commits[i].Id, i);
  std::vector<uint32_t> waiting(commits.size(), 0);  // parents not placed yet
  std::vector<std::vector<uint32_t>> children(commits.size());
  for (uint32_t i = 0; i < commits.size(); ++i) {
    for (const git_oid& parent : commits[i].Parents) {
      auto it = index.find(parent);
      if (it == index.end()) continue;
      ++waiting[i];
      children[it->second].push_back(i);
    }
  }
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
