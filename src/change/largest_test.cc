#include "change/largest.h"

#include <gtest/gtest.h>

#include "metrics/report_format.h"
#include "support/diff_trees.h"

namespace brindle::change {
namespace {

using test::Lines;
using test::MakeTree;

std::string Paths(const UnionTree& tree, const std::vector<int32_t>& nodes) {
  std::string out;
  for (int32_t n : nodes) out += tree.PathOf(n) + " ";
  return out;
}

TEST(Largest, RanksModulesByTheAbsoluteChangeOfAColumn) {
  Counters comments = Lines(1);
  comments.CommentLines = 9;
  const UnionTree tree = BuildUnion(MakeTree({{"same", Lines(4)},
                                              {"lib/grew", Lines(1)},
                                              {"lib/shrank", Lines(9)},
                                              {"gone", Lines(3)},
                                              {"tie", Lines(1)},
                                              {"talk", Lines(1)}}),
                                    MakeTree({{"same", Lines(4)},
                                              {"lib/grew", Lines(6)},
                                              {"lib/shrank", Lines(2)},
                                              {"new", Lines(3)},
                                              {"tie", Lines(4)},
                                              {"talk", comments}}));
  const std::vector<int32_t> walk = WalkOrder(tree);
  const struct {
    int column;
    size_t count;
    const char* paths;
  } cases[] = {
      // Equal changes in walk order: gone, new and tie all moved by 3, and
      // the root's modules come before lib's.
      {0, 20, "lib/shrank lib/grew gone new tie talk "},
      {0, 2, "lib/shrank lib/grew "},
      {0, 0, ""},
      {2, 3, "talk gone new "},  // Commt: only talk moved; the rest in walk order
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Paths(tree, LargestChanges(tree, walk, c.column, c.count)), c.paths)
        << kCounterColumns[c.column].Label << " " << c.count;
  }
}

}  // namespace
}  // namespace brindle::change
