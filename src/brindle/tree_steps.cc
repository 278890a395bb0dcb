#include "brindle/tree_steps.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace brindle {
namespace {

// Directories are listed ahead only while fewer steps than this wait, so a
// run of empty directories cannot fill memory with steps.
constexpr size_t kMostStepsAhead = 256;

// The matching files of `dir`, in the collation's order, each name once
// even when several patterns find it.
std::vector<std::string> SourceFiles(Directory& dir, const std::vector<std::string>& patterns) {
  std::vector<std::string> names;
  for (const std::string& pattern : patterns) {
    if (pattern.empty()) continue;
    std::vector<std::string> found = dir.ListFiles(pattern);
    names.insert(names.end(), std::make_move_iterator(found.begin()),
                 std::make_move_iterator(found.end()));
  }
  // Stable, so of names the collation finds equal the first one found stays.
  std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return CompareNames(a, b) < 0;
  });
  names.erase(std::unique(names.begin(), names.end(),
                          [](const std::string& a, const std::string& b) {
                            return CompareNames(a, b) == 0;
                          }),
              names.end());
  return names;
}

}  // namespace

TreeSteps::TreeSteps(const Settings& settings, size_t filesAhead)
    : settings_(settings), filesAhead_(filesAhead) {}

bool TreeSteps::Next(Step& step) {
  Fill(true);
  if (steps_.empty()) return false;
  step = std::move(steps_.front());
  steps_.pop_front();
  --opened_;
  if (step.kind == Step::Kind::File) --filesOpen_;
  Fill(false);
  return true;
}

// Opens steps on ahead while the bounds allow, and with `front` at least the
// first one. The directory moves on only once every file listed in it is
// open.
void TreeSteps::Fill(bool front) {
  for (;;) {
    const bool full = filesOpen_ >= filesAhead_ && (!front || opened_ > 0);
    if (opened_ < steps_.size()) {
      if (full && steps_[opened_].kind == Step::Kind::File) return;
      Open(steps_[opened_]);
      ++opened_;
    } else if (full || (opened_ > 0 && steps_.size() >= kMostStepsAhead) || !Advance()) {
      return;
    }
  }
}

// One step of the walk: the root, the next sub-directory of the directory
// listed last, or leaving it. False once the root has been left.
bool TreeSteps::Advance() {
  if (!started_) {
    started_ = true;
    dir_.Open(settings_.RootDir);
    List(settings_.RootDir);
    return true;
  }
  if (stack_.empty()) return false;
  Frame& top = stack_.back();
  if (top.next < top.subdirs.size()) {
    std::string name = std::move(top.subdirs[top.next]);
    ++top.next;
    dir_.Enter(name);
    List(std::move(name));
    return true;
  }
  stack_.pop_back();
  if (!stack_.empty()) dir_.Leave();
  steps_.emplace_back();
  return true;
}

// The steps of the directory just entered, up to its sub-directories.
void TreeSteps::List(std::string name) {
  Step enter;
  enter.kind = Step::Kind::Enter;
  enter.name = std::move(name);
  steps_.push_back(std::move(enter));
  for (std::string& file : SourceFiles(dir_, settings_.FileSpecs)) {
    Step step;
    step.kind = Step::Kind::File;
    step.name = std::move(file);
    steps_.push_back(std::move(step));
  }
  Step done;
  done.kind = Step::Kind::FilesDone;
  steps_.push_back(std::move(done));
  Frame frame;
  if (settings_.Recursive) frame.subdirs = dir_.ListSubdirectories();
  stack_.push_back(std::move(frame));
}

void TreeSteps::Open(Step& step) {
  if (step.kind != Step::Kind::File) return;
  ++filesOpen_;
  auto file = std::make_unique<SourceFile>();
  try {
    file->Open(dir_, step.name);
  } catch (const InOutError& error) {
    step.openError = error;
    return;
  }
  if (filesAhead_ > 0) file->ReadAhead();
  step.file = std::move(file);
}

}  // namespace brindle
