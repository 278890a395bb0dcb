// The change as a report for people, laid out like brindle's own.
#ifndef BRINDLE_DIFF_CONSOLE_WRITER_H_
#define BRINDLE_DIFF_CONSOLE_WRITER_H_

#include <cstddef>
#include <string>

#include "change/union_tree.h"

namespace brindle::diff {

struct ConsoleOptions {
  std::string BeforeName;  // the reports as the heading names them
  std::string AfterName;
  int By = 0;           // the column the largest changes are ranked by (kCounterColumns)
  size_t Largest = 20;  // how many of them
  bool All = false;     // unchanged modules and directories too
};

// Appends the whole report, each line ending in CR LF as brindle's do.
void WriteConsole(const change::UnionTree& tree, const ConsoleOptions& options, std::string& out);

}  // namespace brindle::diff

#endif  // BRINDLE_DIFF_CONSOLE_WRITER_H_
