// The walk's steps when descriptors run short: the system's limit on open
// files lowered in the test, most of it held.
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "brindle/tree_steps.h"
#include "brindle/tree_steps_fixture.h"

namespace brindle {
namespace {

// Descriptors held by others, so that only the root's and one more are
// free: every open ahead is refused, and each file is opened at its turn
// instead, so the steps come as they do with descriptors to spare.
TEST(TreeSteps, AnOpenRefusedAheadIsTriedAgainAtItsTurn) {
  Tree tree;
  for (int i = 10; i < 30; ++i) tree.Write("m" + std::to_string(i) + ".c", "x;\n");
  const std::string all = Steps(tree.Walk(false), 0);
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  struct rlimit lowered = saved;
  lowered.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
  std::vector<int> held;
  for (int fd; (fd = ::dup(0)) >= 0;) held.push_back(fd);
  // Two free: the directory held, and a file or the directory's listing.
  for (int i = 0; i < 2 && !held.empty(); ++i) {
    ::close(held.back());
    held.pop_back();
  }
  std::string text;
  {
    TreeSteps steps(tree.Walk(false), 32);
    while (std::optional<Step> step = steps.Next()) {
      if (step->kind == Step::Kind::Enter) {
        text += "[";
      } else if (step->kind == Step::Kind::File) {
        EXPECT_TRUE(step->file) << step->name;
        EXPECT_FALSE(step->openError) << step->name;
        text += step->name + " ";
      } else {
        text += step->kind == Step::Kind::FilesDone ? "|" : "]";
      }
    }
  }
  for (int fd : held) ::close(fd);
  ::setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(text, all);
}

// A directory that cannot be listed for lack of descriptors ends the walk
// with its Enter step carrying the failure, after every step before it.
TEST(TreeSteps, AListingWithoutDescriptorsEndsTheWalkAtItsTurn) {
  Tree tree;
  tree.Write("a.c", "x;\n");
  tree.Write("sub/b.c", "x;\n");
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  struct rlimit lowered = saved;
  lowered.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
  std::vector<int> held;
  for (int fd; (fd = ::dup(0)) >= 0;) held.push_back(fd);
  // One free: the root is opened, but a listing needs one more.
  ::close(held.back());
  held.pop_back();
  std::vector<std::string> seen;
  {
    TreeSteps steps(tree.Walk(true), 32);
    while (std::optional<Step> step = steps.Next()) {
      seen.push_back(step->openError ? ErrorText(step->openError->code) : step->name);
    }
  }
  for (int fd : held) ::close(fd);
  ::setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(seen, (std::vector<std::string>{"Too many open files"}));
}

}  // namespace
}  // namespace brindle
