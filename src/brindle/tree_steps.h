// The walk's steps in the order the report takes them, with the next files
// opened ahead: on a tree that is not in memory yet, the system reads the
// next files from the disk while the one before them is counted.
#ifndef BRINDLE_BRINDLE_TREE_STEPS_H_
#define BRINDLE_BRINDLE_TREE_STEPS_H_

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "options/options.h"
#include "platform/platform.h"
#include "walk/tables.h"

namespace brindle {

struct Step {
  using Kind = StepKind;
  explicit Step(Kind kind, std::string name = std::string()) : kind(kind), name(std::move(name)) {}

  Kind kind;
  // Enter: the directory's name (the root's path for the root); File: the
  // file's name.
  std::string name;
  // File: the file, open, or why it could not be opened; Enter: why the
  // directory could not be listed, the walk's last step then. A failure
  // belongs to its step's turn: it is thrown only when the step is taken.
  std::unique_ptr<SourceFile> file;
  std::optional<InOutError> openError;
};

// Walks the tree below settings.RootDir (only the root unless Recursive),
// keeping up to `filesAhead` files open beyond the step handed out last,
// each read ahead. Opening ahead never changes what a step holds: a file
// is read as it is when counted, and an open ahead that the system refuses
// for lack of descriptors is tried again, at the latest at the file's turn.
class TreeSteps {
 public:
  TreeSteps(const Settings& settings, size_t filesAhead);

  // The next step; none once the root has been left.
  std::optional<Step> Next();

 private:
  struct Frame {
    std::vector<std::string> subdirs;
    size_t next = 0;
  };

  void Fill(bool front);
  bool Advance(bool atItsTurn);
  bool List(const std::string& name, bool atItsTurn);
  bool Open(Step& step, bool atItsTurn);

  const Settings settings_;
  const size_t filesAhead_;
  Directory dir_;  // where the steps not yet opened are
  std::vector<Frame> stack_;
  bool started_ = false;
  bool listingFailed_ = false;  // the walk ends with the step that failed

  // The steps listed and not handed out yet; the first `opened_` of them
  // are ready (their files open), of which `filesOpen_` are files.
  std::deque<Step> steps_;
  size_t opened_ = 0;
  size_t filesOpen_ = 0;
};

}  // namespace brindle

#endif  // BRINDLE_BRINDLE_TREE_STEPS_H_
