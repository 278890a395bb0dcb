#include "history/revision_walk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brindle::history {
namespace {

git_oid Id(char c) {
  git_oid id;
  const std::string hex(40, c);
  git_oid_fromstr(&id, hex.c_str());
  return id;
}

// A commit of id "cccc..." at `time` with the parents named by their letters.
CommitInfo Commit(char c, int64_t time, const std::string& parents) {
  CommitInfo commit;
  commit.Id = Id(c);
  commit.CommitterTime = time;
  for (char p : parents) commit.Parents.push_back(Id(p));
  return commit;
}

std::string Order(std::vector<CommitInfo> commits) {
  OrderCommits(commits);
  std::string order;
  for (const CommitInfo& commit : commits) {
    char hex[GIT_OID_HEXSZ + 1];
    git_oid_tostr(hex, sizeof hex, &commit.Id);
    order += hex[0];
  }
  return order;
}

TEST(OrderCommits, ParentsFirstThenCommitterTimeThenId) {
  const struct {
    const char* what;
    std::vector<CommitInfo> commits;  // in any order
    const char* order;
  } cases[] = {
      {"a chain, given newest first",
       {Commit('c', 3, "b"), Commit('b', 2, "a"), Commit('a', 1, "")},
       "abc"},
      // Two branches from a: their commits interleave by time, the merge
      // comes after both.
      {"branches by time",
       {Commit('e', 5, "db"), Commit('d', 4, "c"), Commit('c', 2, "a"), Commit('b', 3, "a"),
        Commit('a', 1, "")},
       "acbde"},
      // A child whose clock ran behind its parent still comes after it.
      {"a clock behind its parent", {Commit('b', 1, "a"), Commit('a', 9, "")}, "ab"},
      {"equal times by id", {Commit('d', 1, ""), Commit('b', 1, ""), Commit('c', 1, "")}, "bcd"},
      // Parents outside the range (A..B) do not hold their children back.
      {"parents outside", {Commit('c', 2, "b"), Commit('b', 1, "a")}, "bc"},
  };
  for (const auto& c : cases) EXPECT_EQ(Order(c.commits), c.order) << c.what;
}

}  // namespace
}  // namespace brindle::history
