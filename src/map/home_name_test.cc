#include "map/home_name.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_tree.h"

namespace brindle::map {
namespace {

TEST(HomeName, OfTheReportsDirectory) {
  test::TempTree tree;
  tree.Write("project/brindle.log", "");
  tree.MakeDir("project/sub");
  tree.Link("here", "project");
  const struct {
    std::string Report, Root, Name;
  } cases[] = {
      {tree.At("project/brindle.log"), ".", "project"},
      {tree.At("project/sub/../brindle.log"), ".", "project"},
      {tree.At("here/brindle.log"), ".", "project"},  // the name behind the link
      {tree.At("project/brindle.log"), "src", ""},    // the report names its root
      {tree.At("project/brindle.log"), "./.", ""},
      {"-", ".", ""},  // standard input is nowhere
      {"", ".", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(HomeName(c.Report, c.Root), c.Name) << c.Report << " " << c.Root;
}

}  // namespace
}  // namespace brindle::map
