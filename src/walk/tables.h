// The driver of every walk: the steps of a walk in, the report's tables out,
// one per directory, with a row per module and summary rows in post-order.
#ifndef BRINDLE_WALK_TABLES_H_
#define BRINDLE_WALK_TABLES_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "metrics/metrics.h"

namespace brindle {

// Where the rows go: the console's form and the log's form of the same text.
class ReportOutput {
 public:
  virtual void Both(std::string_view console, std::string_view log) = 0;

 protected:
  ~ReportOutput() = default;
};

// The steps come in the walk's order: Enter a directory (the root first,
// by its path), File for each of its source files in the collation's
// order, FilesDone, its sub-directories' steps, then Leave.
class Tables {
 public:
  explicit Tables(ReportOutput& out) : out_(out) {}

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

  ReportOutput& out_;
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
