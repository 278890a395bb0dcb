#include "report/tree.h"

#include <gtest/gtest.h>

namespace brindle::report {
namespace {

// Paths are joined as the walk joined them: the root's path unchanged, a
// trailing separator included, then one separator and a name per level.
TEST(Tree, PathsAsTheWalkJoinedThem) {
  const struct {
    const char* root;
    char separator;
    const char* lib;
    const char* module;
    const char* empty;
  } cases[] = {
      {".", '/', "./lib", "./lib/util", "./lib/"},
      {"src/", '/', "src//lib", "src//lib/util", "src//lib/"},
      {"C:\\work", '\\', "C:\\work\\lib", "C:\\work\\lib\\util", "C:\\work\\lib\\"},
  };
  for (const auto& c : cases) {
    Tree tree(c.root);
    tree.Separator = c.separator;
    const int32_t lib = tree.AddChild(0, NodeKind::Directory, "lib");
    const int32_t util = tree.AddChild(lib, NodeKind::Module, "util");
    const int32_t empty = tree.AddChild(lib, NodeKind::Module, "");
    EXPECT_EQ(tree.PathOf(0), c.root);
    EXPECT_EQ(tree.PathOf(lib), c.lib);
    EXPECT_EQ(tree.PathOf(util), c.module);
    EXPECT_EQ(tree.PathOf(empty), c.empty);
    EXPECT_EQ(tree.Nodes[static_cast<size_t>(lib)].Children, (std::vector<int32_t>{util, empty}));
    EXPECT_EQ(tree.Nodes[static_cast<size_t>(util)].Parent, lib);
    EXPECT_EQ(tree.DirectoryCount(), 2u);
  }
}

}  // namespace
}  // namespace brindle::report
