// The driver of every walk: the steps of a walk in, the report's tables out,
// one per directory, with a row per module and summary rows in post-order.
#ifndef BRINDLE_WALK_TABLES_H_
#define BRINDLE_WALK_TABLES_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "metrics/metrics.h"

namespace brindle {

// Where the rows go: the console's form and the log's form of the same text.
// A plain function, not an interface: a virtual call is checked by the
// sanitizer build through a pipe, which a run out of descriptors has not got.
using ReportOutput = std::function<void(std::string_view console, std::string_view log)>;

// The steps of a walk, in the report's order.
enum class StepKind {
  Enter,      // a directory (the root first, by its path): its files, FilesDone,
              // its sub-directories, Leave
  File,       // one of its source files, in the collation's order
  FilesDone,  // the end of its files
  Leave,
};

class Tables {
 public:
  explicit Tables(ReportOutput out) : out_(std::move(out)) {}

  // Takes one step of a walk (a `kind` and a `name`); `count(step, module)`
  // counts a File step's bytes into the module's record.
  template <class Step, class Count>
  void Take(Step& step, Count&& count) {
    switch (step.kind) {
      case StepKind::Enter:
        Enter(std::move(step.name));
        break;
      case StepKind::File:
        count(step, File(step.name));
        break;
      case StepKind::FilesDone:
        FilesDone();
        break;
      case StepKind::Leave:
        Leave();
        break;
    }
  }

  void Enter(std::string name);
  // The record the file `name` is counted into. The module before it is
  // written first when the file starts a new one, so a file that then fails
  // to count leaves every row before it out.
  Metrics& File(std::string_view name);
  void FilesDone();
  void Leave();

  // The directories entered so far.
  int64_t DirCount() const { return dirCount_; }

 private:
  void Report(const Metrics& record);

  ReportOutput out_;
  int64_t dirCount_ = 0;
  // The records of the directories entered and not left, and the path of the
  // innermost one with the length it had in each one above.
  std::vector<Metrics> records_;
  std::string path_;
  std::vector<size_t> pathLengths_;
  // The table of the directory whose files are being counted.
  bool headed_ = false;
  std::string prev_;
  Metrics module_;
};

}  // namespace brindle

#endif  // BRINDLE_WALK_TABLES_H_
