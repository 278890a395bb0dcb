// A tree made for one test of the walk's steps, and the steps as text.
#ifndef BRINDLE_BRINDLE_TREE_STEPS_FIXTURE_H_
#define BRINDLE_BRINDLE_TREE_STEPS_FIXTURE_H_

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "brindle/tree_steps.h"
#include "support/temp_tree.h"

namespace brindle {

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
inline std::string Steps(const Settings& settings, size_t filesAhead) {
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

}  // namespace brindle

#endif  // BRINDLE_BRINDLE_TREE_STEPS_FIXTURE_H_
