#include "map/json_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace brindle::map {

using report::NodeKind;
using report::Tree;
namespace {

// Seven different values, so that a counter written under another's name,
// or two swapped, shows.
Counters Distinct(int64_t base) {
  return Counters{base + 1, base + 2, base + 3, base + 4, base + 5, base + 6, base + 7};
}

// 2^53: the root's counts, 2^53 + 1 and on, have no double of their own, and
// are written exactly.
constexpr int64_t kBeyondDoubles = int64_t{1} << 53;

// Root . with a module a, the files with an empty base name, and lib with b.
Tree SmallTree() {
  Tree tree(".");
  tree.Nodes[0].Name = ".";
  tree.DirectoriesScanned = 3;
  int32_t a = tree.AddChild(0, NodeKind::Module, "a");
  int32_t none = tree.AddChild(0, NodeKind::Module, "");
  int32_t lib = tree.AddChild(0, NodeKind::Directory, "lib \"x\"");
  int32_t b = tree.AddChild(lib, NodeKind::Module, "b");
  for (auto [node, members, value] : {std::tuple{a, 1, int64_t{10}},
                                      {none, 2, int64_t{20}},
                                      {b, 1, int64_t{30}},
                                      {lib, 1, int64_t{40}},
                                      {0, 4, kBeyondDoubles}}) {
    tree.Nodes[static_cast<size_t>(node)].Members = members;
    tree.Nodes[static_cast<size_t>(node)].Counts = Distinct(value);
  }
  return tree;
}

std::string Fields(const char* name, const char* path, const char* kind, int members,
                   int64_t base) {
  auto n = [base](int k) { return std::to_string(base + k); };
  return std::string("{\"name\":\"") + name + "\",\"path\":\"" + path + "\",\"kind\":\"" + kind +
         "\",\"members\":" + std::to_string(members) + ",\"total_lines\":" + n(1) +
         ",\"code_lines\":" + n(2) + ",\"comment_lines\":" + n(3) + ",\"blank_lines\":" + n(4) +
         ",\"terminators\":" + n(5) + ",\"total_chars\":" + n(6) + ",\"code_chars\":" + n(7);
}

TEST(WriteJson, WholeDocument) {
  std::string out;
  WriteJson(SmallTree(), out);
  EXPECT_EQ(
      out,
      "{\"format\":\"brindle-map\",\"version\":1,\"separator\":\"/\",\"directories_scanned\":3,\"tree\":" +
          Fields(".", ".", "directory", 4, kBeyondDoubles) + ",\"children\":[" +
          Fields("a", "./a", "module", 1, 10) + "}," + Fields("", "./", "module", 2, 20) + "}," +
          Fields("lib \\\"x\\\"", "./lib \\\"x\\\"", "directory", 1, 40) + ",\"children\":[" +
          Fields("b", "./lib \\\"x\\\"/b", "module", 1, 30) + "}]}]}}\n");
  EXPECT_NE(out.find("\"total_lines\":9007199254740993,"), std::string::npos);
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
