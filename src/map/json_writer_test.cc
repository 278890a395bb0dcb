#include "map/json_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace brindle::map {

using report::Counters;
using report::kJsonNames;
using report::NodeKind;
using report::Tree;
namespace {

Counters Same(int64_t v) { return Counters{v, v, v, v, v, v, v}; }

// Root . with a module a, the files with an empty base name, and lib with b.
Tree SmallTree() {
  Tree tree(".");
  tree.Nodes[0].Name = ".";
  tree.DirectoriesScanned = 3;
  int32_t a = tree.AddChild(0, NodeKind::Module, "a");
  int32_t none = tree.AddChild(0, NodeKind::Module, "");
  int32_t lib = tree.AddChild(0, NodeKind::Directory, "lib \"x\"");
  int32_t b = tree.AddChild(lib, NodeKind::Module, "b");
  for (auto [node, members, value] :
       {std::tuple{a, 1, 1}, {none, 2, 2}, {b, 1, 4}, {lib, 1, 4}, {0, 4, 7}}) {
    tree.Nodes[static_cast<size_t>(node)].Members = members;
    tree.Nodes[static_cast<size_t>(node)].Counts = Same(value);
  }
  return tree;
}

std::string Fields(const char* name, const char* path, const char* kind, int members, int v) {
  std::string out = std::string("{\"name\":\"") + name + "\",\"path\":\"" + path +
                    "\",\"kind\":\"" + kind + "\",\"members\":" + std::to_string(members);
  for (const char* counter : kJsonNames)
    out += std::string(",\"") + counter + "\":" + std::to_string(v);
  return out;
}

TEST(WriteJson, WholeDocument) {
  std::string out;
  WriteJson(SmallTree(), out);
  EXPECT_EQ(
      out,
      "{\"format\":\"brindle-map\",\"version\":1,\"separator\":\"/\",\"directories_scanned\":3,\"tree\":" +
          Fields(".", ".", "directory", 4, 7) + ",\"children\":[" +
          Fields("a", "./a", "module", 1, 1) + "}," + Fields("", "./", "module", 2, 2) + "}," +
          Fields("lib \\\"x\\\"", "./lib \\\"x\\\"", "directory", 1, 4) + ",\"children\":[" +
          Fields("b", "./lib \\\"x\\\"/b", "module", 1, 4) + "}]}]}}\n");
}

// Thousands of levels, as brindle walks them, are written without
// recursion, each path complete.
TEST(WriteJson, DeepTree) {
  Tree tree("r");
  tree.Separator = '\\';
  int32_t dir = 0;
  for (int level = 0; level < 3000; ++level) dir = tree.AddChild(dir, NodeKind::Directory, "d");
  tree.AddChild(dir, NodeKind::Module, "m");
  std::string out;
  WriteJson(tree, out);
  std::string deepest = "r";
  for (int level = 0; level < 3000; ++level) deepest += "\\\\d";
  EXPECT_NE(out.find("\"path\":\"" + deepest + "\\\\m\""), std::string::npos);
  EXPECT_EQ(out.substr(out.size() - 8), "]}]}]}}\n");
}

}  // namespace
}  // namespace brindle::map
