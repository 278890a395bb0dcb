// The history as JSON: format "brindle-history", version 1 (doc/history-json.md).
#ifndef BRINDLE_HISTORY_JSON_WRITER_H_
#define BRINDLE_HISTORY_JSON_WRITER_H_

#include <string>
#include <vector>

#include "history/revision_walk.h"
#include "history/series.h"

namespace brindle::history {

struct CommitMark {
  std::vector<std::string> MissingPaths;  // objects the repository lacks
};

void AppendHistoryJson(std::string& out, const std::vector<CommitInfo>& commits,
                       const std::vector<CommitMark>& marks, const SeriesTree& series);

}  // namespace brindle::history

#endif  // BRINDLE_HISTORY_JSON_WRITER_H_
