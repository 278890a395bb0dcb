#include "map/home_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_tree.h"

namespace brindle::map {
namespace {

TEST(HomeName, OfTheReportsDirectory) {
  test::TempTree tree;
  tree.Write("project/brindle.log", "");
  tree.MakeDir("project/sub");
  struct Case {
    std::string Report, Root, Name;
  };
  std::vector<Case> cases = {
      {tree.At("project/brindle.log"), ".", "project"},
      {tree.At("project/sub/../brindle.log"), ".", "project"},
      {tree.At("project/brindle.log"), "src", ""},  // the report names its root
      {tree.At("project/brindle.log"), "./.", ""},
      {"-", ".", ""},  // standard input is nowhere
      {"", ".", ""},
  };
#ifndef _WIN32
  // Wine makes no symbolic links.
  tree.Link("here", "project");
  cases.push_back({tree.At("here/brindle.log"), ".", "project"});  // the name behind the link
#endif
  for (const auto& c : cases)
    EXPECT_EQ(HomeName(c.Report, c.Root), c.Name) << c.Report << " " << c.Root;
}

}  // namespace
}  // namespace brindle::map
