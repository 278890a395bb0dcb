#include "brindle/tree_steps.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "brindle/tree_steps_fixture.h"

namespace brindle {
namespace {

TEST(TreeSteps, TheReportsOrderWhateverTheFilesOpenAhead) {
  Tree tree;
  tree.Write("b.c", "");
  tree.Write("a.h", "");
  tree.Write("a.txt", "");
  tree.Write("y/f.c", "");
  tree.Write("y/deeper/g.cpp", "");
  tree.Write("x/empty.txt", "");
  tree.Write("z/h.c", "");
  for (size_t ahead : {0, 1, 2, 32}) {
    SCOPED_TRACE(ahead);
    EXPECT_EQ(Steps(tree.Walk(true), ahead), "[a.h b.c |[x |][y f.c |[deeper g.cpp |]][z h.c |]]");
    EXPECT_EQ(Steps(tree.Walk(false), ahead), "[a.h b.c |]");
  }
}

// Reads the whole file that a step holds, as CountFile does: up to its size
// at its turn.
std::string ReadAll(Step& step) {
  std::string bytes(static_cast<size_t>(step.file->CurrentSize()), '\0');
  size_t got = 0;
  while (got < bytes.size()) {
    size_t n = step.file->Read(&bytes[got], bytes.size() - got);
    if (n == 0) return "(ended at " + std::to_string(got) + ")";
    got += n;
  }
  return bytes;
}

// A file opened ahead is read as it is at its turn, however it changed
// since its opening, as one opened at its turn is.
TEST(TreeSteps, AFileOpenedAheadIsReadAsItIsAtItsTurn) {
  for (size_t ahead : {0, 3, 32}) {
    SCOPED_TRACE(ahead);
    Tree tree;
    for (const char* name : {"a.c", "b.c", "c.c", "d.c", "e.c", "f.c"}) tree.Write(name, "x;\n");
    TreeSteps steps(tree.Walk(false), ahead);
    ASSERT_TRUE(steps.Next());
    std::optional<Step> a = steps.Next();
    ASSERT_TRUE(a);
    ASSERT_EQ(a->name, "a.c");
    fs::resize_file(tree.At("b.c"), 1);
    tree.Write("c.c", "x;\ny;\n");
    tree.Write("e.c", "x;\ny;\n");
    std::vector<std::string> read;
    while (std::optional<Step> step = steps.Next()) {
      if (step->kind == Step::Kind::File) read.push_back(ReadAll(*step));
    }
    EXPECT_EQ(read, (std::vector<std::string>{"x", "x;\ny;\n", "x;\n", "x;\ny;\n", "x;\n"}));
  }
}

// Opened one at a time, so the file can go between the listing and its
// opening (the end-to-end suite has the same with files opened ahead).
TEST(TreeSteps, AFileThatCannotBeOpenedFailsOnlyAtItsTurn) {
  Tree tree;
  for (const char* name : {"a.c", "b.c", "c.c"}) tree.Write(name, "x;\n");
  TreeSteps steps(tree.Walk(false), 0);
  ASSERT_TRUE(steps.Next());
  std::optional<Step> a = steps.Next();
  ASSERT_TRUE(a && a->file);
  fs::remove(tree.At("b.c"));
  std::optional<Step> b = steps.Next();
  ASSERT_TRUE(b);
  EXPECT_EQ(b->name, "b.c");
  EXPECT_FALSE(b->file);
  ASSERT_TRUE(b->openError);
  EXPECT_EQ(b->openError->site, FailSite::SourceOpen);
  EXPECT_EQ(ErrorText(b->openError->code), "File not found");
  std::optional<Step> c = steps.Next();
  ASSERT_TRUE(c && c->file);
}

}  // namespace
}  // namespace brindle
