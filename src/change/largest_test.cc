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

TEST(Largest, RanksModulesAndDirectoriesByTheAbsoluteChangeOfAColumn) {
  Counters comments = Lines(1);
  comments.CommentLines = 100;
  const UnionTree tree = BuildUnion(MakeTree({{"same", Lines(4)},
                                              {"lib/grew", Lines(1)},
                                              {"lib/shrank", Lines(9)},
                                              {"deep/er/m", Lines(1)},
                                              {"gone", Lines(3)},
                                              {"tie", Lines(1)},
                                              {"talk", Lines(1)},
                                              {"old/x/y", Lines(2)},
                                              {"old/z", Lines(1)}}),
                                    MakeTree({{"same", Lines(4)},
                                              {"lib/grew", Lines(6)},
                                              {"lib/shrank", Lines(2)},
                                              {"deep/er/m", Lines(2)},
                                              {"new", Lines(3)},
                                              {"tie", Lines(4)},
                                              {"talk", comments}}));
  const std::vector<int32_t> walk = WalkOrder(tree);
  const struct {
    int column;
    size_t count;
    const char* paths;
  } cases[] = {
      // Equal changes in walk order: gone, new, tie and old all moved by 27,
      // the root's modules first. lib by its roll-up, 90 lines before and
      // 72 after. old, removed whole, is one row for all below it; deep and
      // deep/er changed by deep/er/m alone, which stands for them. talk
      // changed, though not by its Total.
      {0, 20, "lib/shrank lib/grew gone new tie old lib deep/er/m talk "},
      {0, 2, "lib/shrank lib/grew "},
      {0, 0, ""},
      {2, 3, "talk lib/shrank lib/grew "},  // Commt: talk moved by 97
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Paths(tree, LargestChanges(tree, walk, c.column, c.count)), c.paths)
        << kCounterColumns[c.column].Label << " " << c.count;
  }
}

}  // namespace
}  // namespace brindle::change
