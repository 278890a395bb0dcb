// The history mode: every commit of a range counted, each blob and tree
// once, as the union tree's series of counters.
#ifndef BRINDLE_HISTORY_HISTORY_H_
#define BRINDLE_HISTORY_HISTORY_H_

#include <git2.h>

#include <cstddef>
#include <string>
#include <vector>

#include "history/blob_counts.h"
#include "history/repository.h"

namespace brindle::history {

struct HistoryOptions {
  std::vector<std::string> Ranges;  // none: HEAD
  bool FirstParent = false;
  enum class Format { Json, Csv, Page } Output = Format::Json;
  bool SkipMissing = false;
  size_t Threads = 0;  // 0: every processor this process may use
  BlobOrder Order = BlobOrder::Walk;
  bool Progress = false;  // the progress line on standard error
};

struct HistoryOutput {
  std::string Text;    // the whole output
  size_t Commits = 0;  // how many it holds
};

// The history's whole output. Throws Trouble; nothing is written here.
HistoryOutput History(const Repository& repository, const HistoryOptions& options);

}  // namespace brindle::history

#endif  // BRINDLE_HISTORY_HISTORY_H_
