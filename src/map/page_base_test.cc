#include "map/page_base.h"

#include <gtest/gtest.h>

#include <string>

#include "support/diff_trees.h"

namespace brindle::map {
namespace {

using change::BuildUnion;
using test::Lines;
using test::MakeTree;

const std::string kNames =
    "\"counters\":[\"total_lines\",\"code_lines\",\"comment_lines\",\"blank_lines\","
    "\"terminators\",\"total_chars\",\"code_chars\"],\"before_fields\":[\"changed\"],"
    "\"removed_fields\":[\"anchor\",\"path\",\"directory\"]";

// The seven counters of Lines(n), as the change data lists them.
std::string Of(int n) {
  std::string out;
  for (int times : {9, 5, 3, 1, 4, 60, 30})
    out += (out.empty() ? "" : ",") + std::to_string(times * n);
  return out;
}

TEST(PageBase, BeforeOfEachNewNodeAndWhatWasRemoved) {
  const report::Tree before = MakeTree(
      {{"a", Lines(1)}, {"lib/b", Lines(2)}, {"lib/old/x/y", Lines(3)}, {"gone/z", Lines(4)}},
      "./v1");
  // Depth first: root, a, c, lib, lib/b, lib/new.
  const report::Tree after =
      MakeTree({{"a", Lines(5)}, {"c", Lines(1)}, {"lib/b", Lines(2)}, {"lib/new", Lines(1)}});
  std::string out;
  AppendPageBase(BuildUnion(before, after), after, "old.log", out);
  EXPECT_EQ(out, "{\"source\":\"old.log\",\"root\":\"./v1\"," + kNames + ",\"before\":[[1," +
                     Of(10) + "],[1," + Of(1) + "],null,[1," + Of(5) + "],[0," + Of(2) +
                     "],null],\"removed\":["
                     // Below lib, the fourth node of the page: old, old/x, old/x/y.
                     "[3,\"old\",1," +
                     Of(3) + "],[3,\"old/x\",1," + Of(3) + "],[3,\"old/x/y\",0," + Of(3) +
                     "],"
                     // Below the root.
                     "[0,\"gone\",1," +
                     Of(4) + "],[0,\"gone/z\",0," + Of(4) + "]]}");
}

// The rows foo, Foo, foo of a new report: the first foo carries the old
// counters of both, the second its own, so the change shows once (and Foo
// did not change).
TEST(PageBase, RowsOfOneNameShowTheirChangeOnce) {
  const report::Tree before = MakeTree({{"foo", Lines(3)}, {"Foo", Lines(1)}});
  const report::Tree after = MakeTree({{"foo", Lines(1)}, {"Foo", Lines(1)}, {"foo", Lines(4)}});
  std::string out;
  AppendPageBase(BuildUnion(before, after), after, "-", out);
  EXPECT_EQ(out, "{\"source\":\"-\",\"root\":\".\"," + kNames + ",\"before\":[[1," + Of(4) +
                     "],[1," + Of(3) + "],[0," + Of(1) + "],[0," + Of(4) + "]],\"removed\":[]}");
}

}  // namespace
}  // namespace brindle::map
