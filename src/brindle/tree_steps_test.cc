#include "brindle/tree_steps.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_tree.h"

namespace brindle {
namespace {

namespace fs = std::filesystem;

// The kit's tree, and the walk of it.
class Tree : public test::TempTree {
 public:
  Settings Walk(bool recursive) const {
    Settings settings;
    settings.RootDir = path();
    settings.Recursive = recursive;
    return settings;
  }
};

// The steps as text: "[" entering, "]" leaving, "|" the end of the files.
std::string Steps(const Settings& settings, size_t filesAhead) {
  TreeSteps steps(settings, filesAhead);
  std::string text;
  Step step;
  bool root = true;
  while (steps.Next(step)) {
    switch (step.kind) {
      case Step::Kind::Enter:
        text += root ? "[" : "[" + step.name + " ";
        root = false;
        break;
      case Step::Kind::File:
        EXPECT_TRUE(step.file) << step.name;
        text += step.name + " ";
        break;
      case Step::Kind::FilesDone:
        text += "|";
        break;
      case Step::Kind::Leave:
        text += "]";
        break;
    }
  }
  return text;
}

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

// Reads the whole file that a step holds, as CountFile does: up to its size.
std::string ReadAll(Step& step) {
  std::string bytes(static_cast<size_t>(step.file->Size()), '\0');
  size_t got = 0;
  while (got < bytes.size()) {
    size_t n = step.file->Read(&bytes[got], bytes.size() - got);
    if (n == 0) return "(ended at " + std::to_string(got) + ")";
    got += n;
  }
  return bytes;
}

TEST(TreeSteps, AFileOpenedAheadIsReadToTheSizeItHadThen) {
  Tree tree;
  for (const char* name : {"a.c", "b.c", "c.c", "d.c", "e.c", "f.c"}) tree.Write(name, "x;\n");
  TreeSteps steps(tree.Walk(false), 3);
  Step enter, a;
  ASSERT_TRUE(steps.Next(enter));
  ASSERT_TRUE(steps.Next(a));
  ASSERT_EQ(a.name, "a.c");
  // b.c, c.c and d.c are open now; e.c and f.c are not.
  fs::resize_file(tree.At("b.c"), 1);
  tree.Write("c.c", "x;\ny;\n");
  tree.Write("e.c", "x;\ny;\n");
  std::vector<std::string> read;
  Step step;
  while (steps.Next(step) && step.kind == Step::Kind::File) read.push_back(ReadAll(step));
  EXPECT_EQ(read, (std::vector<std::string>{"(ended at 1)", "x;\n", "x;\n", "x;\ny;\n", "x;\n"}));
}

// Opened one at a time, so the file can go between the listing and its
// opening (the end-to-end suite has the same with files opened ahead).
TEST(TreeSteps, AFileThatCannotBeOpenedFailsOnlyAtItsTurn) {
  Tree tree;
  for (const char* name : {"a.c", "b.c", "c.c"}) tree.Write(name, "x;\n");
  TreeSteps steps(tree.Walk(false), 0);
  Step enter, a, b, c;
  ASSERT_TRUE(steps.Next(enter));
  ASSERT_TRUE(steps.Next(a));
  ASSERT_TRUE(a.file);
  fs::remove(tree.At("b.c"));
  ASSERT_TRUE(steps.Next(b));
  EXPECT_EQ(b.name, "b.c");
  EXPECT_FALSE(b.file);
  ASSERT_TRUE(b.openError);
  EXPECT_EQ(b.openError->site, FailSite::SourceOpen);
  EXPECT_EQ(ErrorText(b.openError->code), "File not found");
  ASSERT_TRUE(steps.Next(c));
  EXPECT_TRUE(c.file);
}

}  // namespace
}  // namespace brindle
