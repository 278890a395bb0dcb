// The history for spreadsheets: a row per commit, the seven counters of the
// root and of each top-level directory (RFC 4180).
#ifndef BRINDLE_HISTORY_CSV_WRITER_H_
#define BRINDLE_HISTORY_CSV_WRITER_H_

#include <string>
#include <string_view>
#include <vector>

#include "history/json_writer.h"
#include "history/revision_walk.h"
#include "history/series.h"

namespace brindle::history {

// A field as a spreadsheet reads it back: quoted where it holds a comma,
// quote or line end, and text a spreadsheet would take for a formula (it
// begins with =, +, -, @, tab or CR) kept as text by a leading "'".
void AppendCsvField(std::string& out, std::string_view text);

void AppendHistoryCsv(std::string& out, const std::vector<CommitInfo>& commits,
                      const std::vector<CommitMark>& marks, const SeriesTree& series);

}  // namespace brindle::history

#endif  // BRINDLE_HISTORY_CSV_WRITER_H_
