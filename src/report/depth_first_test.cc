/*
 * Walks a small tree with VisitDepthFirst and compares the calls, written into one string, with
 * the expected order. Entering a node records its path, and leaving one records "<" and a name.
 * Both cases share the tree and differ in the root path.
 */
#include "report/depth_first.h"

#include <gtest/gtest.h>

#include <string>

#include "report/tree.h"

namespace brindle::report {
namespace {

TEST(VisitDepthFirst, PathsOrderAndSkippedSubtrees) {
  Tree tree("src/");
  const int32_t lib = tree.AddChild(0, NodeKind::Directory, "lib");
  tree.AddChild(lib, NodeKind::Module, "a");
  const int32_t skip = tree.AddChild(lib, NodeKind::Directory, "skip");
  tree.AddChild(skip, NodeKind::Module, "hidden");
  tree.AddChild(0, NodeKind::Module, "top");
  const struct {
    std::string rootPath;
    const char* walk;
  } cases[] = {
      {"src/", "src/ src//lib src//lib/a src//lib/skip -skip <lib src//top <root "},
      // An empty root path takes no separator after it.
      {"", " lib lib/a lib/skip -skip <lib top <root "},
  };
  for (const auto& c : cases) {
    std::string walk;
    VisitDepthFirst(
        tree.Nodes, c.rootPath, '/',
        [&](int32_t index, const std::string& path) {
          walk += path + " ";
          if (index == skip) walk += "-skip ";
          // Enter returns false for skip although it is a directory, so neither hidden nor "<skip"
          // may turn up in the walk.
          return index != skip &&
                 tree.Nodes[static_cast<size_t>(index)].Kind == NodeKind::Directory;
        },
        [&](int32_t index) { walk += index == 0 ? "<root " : "<" + tree.Nodes[index].Name + " "; });
    EXPECT_EQ(walk, c.walk) << c.rootPath;
  }
}

}  // namespace
}  // namespace brindle::report
