#include "brindle/tree_steps.h"

#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace brindle {
namespace {

namespace fs = std::filesystem;

class Tree {
 public:
  Tree() {
    path_ = fs::temp_directory_path() / ("brindle-steps-" + std::to_string(std::rand()) + "-" +
                                         std::to_string(reinterpret_cast<uintptr_t>(this)));
    fs::create_directories(path_);
  }
  ~Tree() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  void Write(const std::string& relative, const std::string& bytes) const {
    fs::create_directories((path_ / relative).parent_path());
    std::ofstream(path_ / relative, std::ios::binary) << bytes;
  }
  fs::path At(const std::string& relative) const { return path_ / relative; }
  Settings Walk(bool recursive) const {
    Settings settings;
    settings.RootDir = path_.string();
    settings.Recursive = recursive;
    return settings;
  }

 private:
  fs::path path_;
};

// The steps as text: "[" entering, "]" leaving, "|" the end of the files.
std::string Steps(const Settings& settings, size_t filesAhead) {
  TreeSteps steps(settings, filesAhead);
  std::string text;
  bool root = true;
  while (std::optional<Step> next = steps.Next()) {
    const Step& step = *next;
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

// Descriptors held by others, so that only the root's and one more are
// free: every open ahead is refused, and each file is opened at its turn
// instead, so the steps come as they do with descriptors to spare.
TEST(TreeSteps, AnOpenRefusedAheadIsTriedAgainAtItsTurn) {
  Tree tree;
  for (int i = 10; i < 30; ++i) tree.Write("m" + std::to_string(i) + ".c", "x;\n");
  const std::string all = Steps(tree.Walk(false), 0);
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  struct rlimit lowered = saved;
  lowered.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
  std::vector<int> held;
  for (int fd; (fd = ::dup(0)) >= 0;) held.push_back(fd);
  // Two free: the directory held, and a file or the directory's listing.
  for (int i = 0; i < 2 && !held.empty(); ++i) {
    ::close(held.back());
    held.pop_back();
  }
  std::string text;
  {
    TreeSteps steps(tree.Walk(false), 32);
    while (std::optional<Step> step = steps.Next()) {
      if (step->kind == Step::Kind::Enter) {
        text += "[";
      } else if (step->kind == Step::Kind::File) {
        EXPECT_TRUE(step->file) << step->name;
        EXPECT_FALSE(step->openError) << step->name;
        text += step->name + " ";
      } else {
        text += step->kind == Step::Kind::FilesDone ? "|" : "]";
      }
    }
  }
  for (int fd : held) ::close(fd);
  ::setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(text, all);
}

// A directory that cannot be listed for lack of descriptors ends the walk
// with its Enter step carrying the failure, after every step before it.
TEST(TreeSteps, AListingWithoutDescriptorsEndsTheWalkAtItsTurn) {
  Tree tree;
  tree.Write("a.c", "x;\n");
  tree.Write("sub/b.c", "x;\n");
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  struct rlimit lowered = saved;
  lowered.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
  std::vector<int> held;
  for (int fd; (fd = ::dup(0)) >= 0;) held.push_back(fd);
  // One free: the root is opened, but a listing needs one more.
  ::close(held.back());
  held.pop_back();
  std::vector<std::string> seen;
  {
    TreeSteps steps(tree.Walk(true), 32);
    while (std::optional<Step> step = steps.Next()) {
      seen.push_back(step->openError ? ErrorText(step->openError->code) : step->name);
    }
  }
  for (int fd : held) ::close(fd);
  ::setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(seen, (std::vector<std::string>{"Too many open files"}));
}

}  // namespace
}  // namespace brindle
