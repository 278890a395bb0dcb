#include "brindle/tree_steps.h"

#include <utility>

#include "walk/walk_rules.h"

namespace brindle {
namespace {

// Directories are listed ahead only while fewer steps than this wait, so a
// run of empty directories cannot fill memory with steps.
constexpr size_t kMostStepsAhead = 256;

}  // namespace

TreeSteps::TreeSteps(const Settings& settings, size_t filesAhead)
    : settings_(settings), filesAhead_(filesAhead) {}

std::optional<Step> TreeSteps::Next() {
  Fill(true);
  if (steps_.empty()) return std::nullopt;
  std::optional<Step> step(std::move(steps_.front()));
  steps_.pop_front();
  --opened_;
  if (step->kind == Step::Kind::File) --filesOpen_;
  Fill(false);
  return step;
}

// Opens steps on ahead while the bounds allow: at most `filesAhead_` files
// open, directories listed ahead only while fewer than kMostStepsAhead steps
// wait; with `front`, at least the first step whatever the bounds. The
// directory moves on only once every file listed in it is open.
void TreeSteps::Fill(bool front) {
  for (;;) {
    const bool first = front && opened_ == 0;
    const bool filesFull = filesOpen_ >= filesAhead_ && !first;
    if (opened_ < steps_.size()) {
      Step& next = steps_[opened_];
      if (next.kind == Step::Kind::File && filesFull) return;
      // A file the system refuses to open ahead waits for the next fill.
      if (!Open(next, first)) return;
      ++opened_;
    } else {
      const bool stepsFull = steps_.size() >= kMostStepsAhead && !first;
      if (filesFull || stepsFull || !Advance(first)) return;
    }
  }
}

// One step of the walk: the root, the next sub-directory of the directory
// listed last, or leaving it. False once the root has been left, once a
// directory could not be listed, or when one could not be listed for lack
// of descriptors while steps before it hold theirs: it is entered again
// once they are done (`atItsTurn`), and only a failure then is its own.
bool TreeSteps::Advance(bool atItsTurn) {
  if (listingFailed_) return false;
  if (!started_) {
    started_ = true;
    dir_.Open(settings_.RootDir);
    List(settings_.RootDir, true);
    return true;
  }
  if (stack_.empty()) return false;
  Frame& top = stack_.back();
  if (top.next < top.subdirs.size()) {
    const std::string& name = top.subdirs[top.next];
    dir_.Enter(name);
    if (!List(name, atItsTurn)) {
      dir_.Leave();
      return false;
    }
    // List may have grown the stack: `top` is not to be used after it.
    return true;
  }
  stack_.pop_back();
  if (!stack_.empty()) dir_.Leave();
  steps_.emplace_back(Step::Kind::Leave);
  return true;
}

// The steps of the directory just entered, up to its sub-directories; or,
// when it cannot be listed for lack of descriptors or memory, its Enter step
// carrying the failure if `atItsTurn`, and nothing but false if not.
bool TreeSteps::List(const std::string& name, bool atItsTurn) {
  std::vector<std::string> files;
  Frame frame;
  try {
    files = SourceFiles(settings_.FileSpecs,
                        [this](const std::string& pattern) { return dir_.ListFiles(pattern); });
    if (settings_.Recursive) frame.subdirs = Subdirectories(dir_.ListSubdirectories());
  } catch (const InOutError& error) {
    if (!atItsTurn) return false;
    Step enter(Step::Kind::Enter, name);
    enter.openError = error;
    steps_.push_back(std::move(enter));
    listingFailed_ = true;
    return true;
  }
  if (!stack_.empty()) ++stack_.back().next;
  steps_.emplace_back(Step::Kind::Enter, name);
  for (std::string& file : files) steps_.emplace_back(Step::Kind::File, std::move(file));
  steps_.emplace_back(Step::Kind::FilesDone);
  stack_.push_back(std::move(frame));
  return true;
}

// Makes `step` ready. False, leaving it as it was, for a file whose open
// ahead of its turn the system refused for lack of descriptors: the refusal
// is not the file's own failure.
bool TreeSteps::Open(Step& step, bool atItsTurn) {
  if (step.kind != Step::Kind::File) return true;
  auto file = std::make_unique<SourceFile>();
  try {
    file->Open(dir_, step.name);
  } catch (const InOutError& error) {
    if (!atItsTurn && IsOutOfHandles(error.code)) return false;
    step.openError = error;
    ++filesOpen_;
    return true;
  }
  if (filesAhead_ > 0) file->ReadAhead();
  step.file = std::move(file);
  ++filesOpen_;
  return true;
}

}  // namespace brindle
