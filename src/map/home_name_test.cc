#include "map/home_name.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "support/temp_tree.h"

namespace brindle::map {
namespace {

TEST(HomeName, OfTheReportsDirectory) {
  test::TempTree tree;
  tree.Write("project/brindle.log", "");
  tree.MakeDir("project/sub");
  const struct {
    std::string Report, Root, Name;
  } cases[] = {
      {tree.At("project/brindle.log"), ".", "project"},
      {tree.At("project/sub/../brindle.log"), ".", "project"},
      {tree.At("project/brindle.log"), "src", ""},  // the report names its root
      {tree.At("project/brindle.log"), "./.", ""},
      {"-", ".", ""},  // standard input is nowhere
      {"", ".", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(HomeName(c.Report, c.Root), c.Name) << c.Report << " " << c.Root;
}

// The name the directory has behind a link to it.
TEST(HomeName, ThroughALink) {
  test::TempTree tree;
  tree.Write("project/brindle.log", "");
  try {
    tree.Link("here", "project");
  } catch (const std::runtime_error& error) {
    GTEST_SKIP() << "no symbolic link here: " << error.what();
  }
  EXPECT_EQ(HomeName(tree.At("here/brindle.log"), "."), "project");
}

}  // namespace
}  // namespace brindle::map
