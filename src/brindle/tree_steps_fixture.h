// A tree made for one test of the walk's steps, and the steps as text.
#ifndef BRINDLE_BRINDLE_TREE_STEPS_FIXTURE_H_
#define BRINDLE_BRINDLE_TREE_STEPS_FIXTURE_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "brindle/tree_steps.h"

namespace brindle {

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
