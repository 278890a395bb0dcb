/*
 * Checks how two module trees are joined into one union and how that union is read back. Most
 * tests build small before and after trees from path and counter pairs, pass them to BuildUnion,
 * and look at the result through WalkOrder, whose indexes point into the union's Nodes. The first
 * test compares the entire walk as text, so a wrong order, a missing node and a wrong status all
 * show in one comparison. The others look at single nodes, at the module counts, at the map from
 * the new report's nodes to the union's, and at a very deep tree.
 */
#include "change/union_tree.h"

#include <gtest/gtest.h>

#include <string>

#include "change/largest.h"
#include "support/diff_trees.h"

namespace brindle::change {
namespace {

using test::Lines;
using test::MakeTree;
using Modules = std::vector<std::pair<std::string, Counters>>;

// The union in walk order, one "path status" per node, directories marked
// with a "/" after their path.
std::string Walk(const UnionTree& tree) {
  std::string out;
  for (int32_t index : WalkOrder(tree)) {
    const DiffNode& node = tree.Nodes[static_cast<size_t>(index)];
    // The root's path is empty, so its line reads "/ same". The slash also keeps a directory apart
    // from a module of the same path: "lib removed" is the module, "lib/ added" the directory.
    out += tree.PathOf(index) + (node.Kind == NodeKind::Directory ? "/ " : " ") +
           StatusName(node.State) + "\n";
  }
  return out;
}

// Where a directory's totals agree on both sides, its status still follows what is below it: d
// holds 2 + 1 lines before and 1 + 2 after, yet is changed because d/a and d/b are. Rows of one
// name are summed before they are compared, so foo with 1 and 3 equals foo with 4. In the last
// case the two "lib/ changed" lines are different nodes, first the directory lib, then the module
// with an empty name in it.
TEST(UnionTree, MatchesByPathBelowTheRoots) {
  const struct {
    const char* what;
    Modules before;
    Modules after;
    const char* walk;
  } cases[] = {
      {"identical",
       {{"a", Lines(1)}, {"lib/b", Lines(2)}},
       {{"a", Lines(1)}, {"lib/b", Lines(2)}},
       "/ same\na same\nlib/ same\nlib/b same\n"},
      {"a module changed, one added, one removed",
       {{"a", Lines(1)}, {"b", Lines(2)}, {"c", Lines(3)}},
       {{"a", Lines(1)}, {"c", Lines(4)}, {"d", Lines(5)}},
       "/ changed\na same\nb removed\nc changed\nd added\n"},
      {"only the old tree's first modules",
       {{"a", Lines(1)}, {"b", Lines(1)}, {"c", Lines(1)}},
       {{"c", Lines(1)}},
       "/ changed\na removed\nb removed\nc same\n"},
      {"a directory added and one removed, below them everything too",
       {{"old/x/y", Lines(1)}, {"keep/k", Lines(1)}},
       {{"keep/k", Lines(1)}, {"new/n", Lines(1)}},
       "/ changed\nold/ removed\nold/x/ removed\nold/x/y removed\nkeep/ same\nkeep/k same\n"
       "new/ added\nnew/n added\n"},
      {"a directory moved: removed where it was, added where it is",
       {{"src/util/u", Lines(3)}},
       {{"lib/util/u", Lines(3)}},
       "/ changed\nsrc/ removed\nsrc/util/ removed\nsrc/util/u removed\nlib/ added\n"
       "lib/util/ added\nlib/util/u added\n"},
      {"the same roll-up, the lines moved from one module to another",
       {{"d/a", Lines(2)}, {"d/b", Lines(1)}},
       {{"d/a", Lines(1)}, {"d/b", Lines(2)}},
       "/ changed\nd/ changed\nd/a changed\nd/b changed\n"},
      {"a module and a directory of one name are two things",
       {{"lib", Lines(1)}},
       {{"lib/x", Lines(1)}},
       "/ changed\nlib removed\nlib/ added\nlib/x added\n"},
      {"names differ by case: two modules",
       {{"Foo", Lines(1)}},
       {{"foo", Lines(1)}},
       "/ changed\nFoo removed\nfoo added\n"},
      // The collation may split foo.c, Foo.cpp and foo.h into foo, Foo, foo.
      {"rows of one name taken together, in whatever order they came",
       {{"foo", Lines(1)}, {"Foo", Lines(2)}, {"foo", Lines(3)}},
       {{"Foo", Lines(2)}, {"foo", Lines(4)}},
       "/ same\nFoo same\nfoo same\n"},
      {"the files with an empty base name",
       {{"lib/", Lines(2)}, {"lib/a", Lines(1)}},
       {{"lib/", Lines(3)}, {"lib/a", Lines(1)}},
       "/ changed\nlib/ changed\nlib/ changed\nlib/a same\n"},
  };
  for (const auto& c : cases) {
    // The description is printed with a mismatch, and EXPECT lets the remaining cases run.
    EXPECT_EQ(Walk(BuildUnion(MakeTree(c.before), MakeTree(c.after))), c.walk) << c.what;
  }
}

// The roots are paired whatever they are called, so a version in the root's name does not make
// equal trees differ. The union keeps both names and shows the new one as its root's own.
TEST(UnionTree, RootsOfDifferentNamesCompare) {
  const UnionTree tree = BuildUnion(MakeTree({{"a", Lines(1)}}, "linux-6.0"),
                                    MakeTree({{"a", Lines(1)}}, "linux-6.1"));
  EXPECT_EQ(tree.Root().State, Status::Same);
  EXPECT_EQ(tree.BeforeRoot, "linux-6.0");
  EXPECT_EQ(tree.AfterRoot, "linux-6.1");
  EXPECT_EQ(tree.Root().Name, "linux-6.1");
}

// The counters of d are sums over its modules: 2 + 5 = 7 before, 7 + 1 = 8 after, so its change is
// 1. A module absent from one side counts as zero there, which makes the change of the removed b
// minus 5 and that of the added c plus 1.
TEST(UnionTree, CountersAndChangeOnEachSide) {
  const UnionTree tree = BuildUnion(MakeTree({{"d/a", Lines(2)}, {"d/b", Lines(5)}}),
                                    MakeTree({{"d/a", Lines(7)}, {"d/c", Lines(1)}}));
  // Walk: root, d, a, b (removed), c (added).
  const std::vector<int32_t> walk = WalkOrder(tree);
  // This must stop the test on failure, since the fixed positions up to walk[4] are read below.
  ASSERT_EQ(walk.size(), 5u);
  // Whole records: each counter of a fixture has its own value, so one put
  // in another's place shows.
  const DiffNode& d = tree.Nodes[static_cast<size_t>(walk[1])];
  EXPECT_EQ(d.Before, Lines(7));
  EXPECT_EQ(d.After, Lines(8));
  EXPECT_EQ(Change(d), Lines(1));
  const DiffNode& removed = tree.Nodes[static_cast<size_t>(walk[3])];
  EXPECT_FALSE(removed.InAfter);
  EXPECT_EQ(removed.Before, Lines(5));
  EXPECT_EQ(Change(removed), Lines(-5));
  const DiffNode& added = tree.Nodes[static_cast<size_t>(walk[4])];
  EXPECT_FALSE(added.InBefore);
  EXPECT_EQ(Change(added), Lines(1));
}

// In the first case a is on both sides, d/b only before and d/c only after, which gives 2, 2 and
// 1. The directory d is on both sides too but adds nothing.
TEST(UnionTree, ModulesOnEachSideAndInBoth) {
  const struct {
    std::vector<std::pair<std::string, Counters>> before, after;
    int64_t inBefore, inAfter, both;
  } cases[] = {
      {{{"a", Lines(1)}, {"d/b", Lines(1)}}, {{"a", Lines(2)}, {"d/c", Lines(1)}}, 2, 2, 1},
      // Rows of one name are one module; directories are not counted.
      {{{"foo", Lines(1)}, {"Foo", Lines(1)}, {"foo", Lines(1)}}, {{"foo", Lines(1)}}, 2, 1, 1},
      {{{"x/a", Lines(1)}}, {{"y/a", Lines(1)}}, 1, 1, 0},
      {{}, {{"a", Lines(1)}}, 0, 1, 0},
  };
  for (const auto& c : cases) {
    const ModuleCounts counts = CountModules(BuildUnion(MakeTree(c.before), MakeTree(c.after)));
    EXPECT_EQ(counts.Before, c.inBefore);
    EXPECT_EQ(counts.After, c.inAfter);
    EXPECT_EQ(counts.Both, c.both);
  }
}

// OfAfter is indexed by a node's place in the new report and gives its place in the union. Several
// report nodes may share one union node, so the map cannot be turned round without loss.
TEST(UnionTree, EachNodeOfTheNewReportHasItsPlace) {
  const report::Tree after =
      MakeTree({{"foo", Lines(1)}, {"Foo", Lines(2)}, {"foo", Lines(3)}, {"lib/a", Lines(4)}});
  const UnionTree tree = BuildUnion(MakeTree({{"lib/a", Lines(4)}, {"gone", Lines(1)}}), after);
  // The loop below indexes OfAfter by the report's nodes, so the sizes have to agree before it
  // runs.
  ASSERT_EQ(tree.OfAfter.size(), after.Nodes.size());
  for (size_t i = 0; i < after.Nodes.size(); ++i) {
    const DiffNode& node = tree.Nodes[static_cast<size_t>(tree.OfAfter[i])];
    EXPECT_EQ(node.Name, i == 0 ? tree.Root().Name : after.Nodes[i].Name) << i;
    EXPECT_TRUE(node.InAfter) << i;
  }
  // The two rows foo are one module.
  EXPECT_EQ(tree.OfAfter[1], tree.OfAfter[3]);
  // The shared node holds the sum of both rows, 1 + 3 = 4.
  EXPECT_EQ(tree.Nodes[static_cast<size_t>(tree.OfAfter[1])].After, Lines(4));
}

// Thousands of levels: neither the union nor its walk may recurse.
TEST(UnionTree, DeepChain) {
  constexpr int kDepth = 100000;
  report::Tree trees[2];
  for (report::Tree& tree : trees) {
    int32_t dir = 0;
    // Each new directory becomes the parent of the next, which makes a single chain with no
    // siblings.
    for (int i = 0; i < kDepth; ++i) dir = tree.AddChild(dir, NodeKind::Directory, "d");
    tree.Nodes[static_cast<size_t>(tree.AddChild(dir, NodeKind::Module, "a"))].Counts = Lines(1);
  }
  // The module was added last, so back() is the leaf. The directories' own Counts are the same in
  // both trees, so a changed root can only come from the leaf, 100000 levels down.
  trees[1].Nodes.back().Counts = Lines(2);
  const UnionTree tree = BuildUnion(trees[0], trees[1]);
  const std::vector<int32_t> walk = WalkOrder(tree);
  // The root, kDepth directories and the one module.
  ASSERT_EQ(walk.size(), kDepth + 2u);
  // walk[0] is the root, so walk[3] is the third directory down.
  EXPECT_EQ(tree.PathOf(walk[3]), "d/d/d");
  EXPECT_EQ(tree.Nodes[static_cast<size_t>(walk.back())].State, Status::Changed);
  EXPECT_EQ(tree.Root().State, Status::Changed);
}

}  // namespace
}  // namespace brindle::change
