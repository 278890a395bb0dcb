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

// Lowers the limit on open files to 64 and holds every descriptor below it
// but `free`, for as long as it lives.
class FewDescriptors {
 public:
  explicit FewDescriptors(size_t free) {
    ::getrlimit(RLIMIT_NOFILE, &saved_);
    struct rlimit lowered = saved_;
    lowered.rlim_cur = 64;
    ok_ = ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    for (int fd; ok_ && (fd = ::dup(0)) >= 0;) held_.push_back(fd);
    for (size_t i = 0; i < free && !held_.empty(); ++i) {
      ::close(held_.back());
      held_.pop_back();
    }
  }
  ~FewDescriptors() {
    for (int fd : held_) ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &saved_);
  }
  FewDescriptors(const FewDescriptors&) = delete;
  FewDescriptors& operator=(const FewDescriptors&) = delete;
  bool ok() const { return ok_; }

 private:
  struct rlimit saved_ {};
  bool ok_ = false;
  std::vector<int> held_;
};

// Descriptors held by others, so that only the root's and one more are
// free: every open ahead is refused, and each file is opened at its turn
// instead, so the steps come as they do with descriptors to spare.
TEST(TreeSteps, AnOpenRefusedAheadIsTriedAgainAtItsTurn) {
  Tree tree;
  for (int i = 10; i < 30; ++i) tree.Write("m" + std::to_string(i) + ".c", "x;\n");
  const std::string all = Steps(tree.Walk(false), 0);
  std::string text;
  {
    // Two free: the directory held, and a file or the directory's listing.
    FewDescriptors few(2);
    ASSERT_TRUE(few.ok());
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
  EXPECT_EQ(text, all);
}

// A directory that cannot be listed for lack of descriptors at its own turn
// ends the walk with its Enter step carrying the failure. One refused only
// because files before it are open ahead is entered again at its turn.
TEST(TreeSteps, AListingWithoutDescriptorsFailsOnlyAtItsTurn) {
  Tree tree;
  tree.Write("a.c", "x;\n");
  tree.Write("sub/b.c", "x;\n");
  struct Case {
    size_t free;
    std::vector<std::string> steps;
  } cases[] = {
      // The root is opened, but its listing needs one more.
      {1, {"Too many open files"}},
      // The root is listed and a.c opened ahead with the last one: sub is
      // entered once a.c is done.
      {2, {"[", "a.c", "|", "[sub", "b.c", "|", "]", "]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.free);
    std::vector<std::string> seen;
    FewDescriptors few(c.free);
    ASSERT_TRUE(few.ok());
    TreeSteps steps(tree.Walk(true), 32);
    bool root = true;
    while (std::optional<Step> step = steps.Next()) {
      if (step->openError) {
        seen.push_back(ErrorText(step->openError->code));
      } else if (step->kind == Step::Kind::Enter) {
        seen.push_back(root ? "[" : "[" + step->name);
        root = false;
      } else if (step->kind == Step::Kind::File) {
        seen.push_back(step->name);
      } else {
        seen.push_back(step->kind == Step::Kind::FilesDone ? "|" : "]");
      }
    }
    EXPECT_EQ(seen, c.steps);
  }
}

}  // namespace
}  // namespace brindle
