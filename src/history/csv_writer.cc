/*
 * Appends the history to a string as comma-separated rows: a header, then one row per commit in
 * the order given. The columns are settled first, from the root and its direct sub-directories.
 * Each column then steps through its node's runs alongside the commits, so a counter that stays
 * the same is stored once but written in every row.
 */
#include "history/csv_writer.h"

#include <ctime>

#include "metrics/report_format.h"

namespace brindle::history {
namespace {

// Seconds since 1970 as ISO 8601 in UTC, which spreadsheets read as a date.
std::string UtcTime(int64_t seconds) {
  const std::time_t time = static_cast<std::time_t>(seconds);
  std::tm parts{};
  // A year that does not fit std::tm leaves the plain number of seconds.
  if (gmtime_r(&time, &parts) == nullptr) return std::to_string(seconds);
  // Room for the longest year: 11 characters with its sign, 16 for the rest and the final null
  // make 28.
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

}  // namespace

void AppendCsvField(std::string& out, std::string_view text) {
  const bool formula = !text.empty() && (text[0] == '=' || text[0] == '+' || text[0] == '-' ||
                                         text[0] == '@' || text[0] == '\t' || text[0] == '\r');
  const bool quoted = formula || text.find_first_of(",\"\r\n") != std::string_view::npos;
  if (!quoted) {
    out += text;
    return;
  }
  out += '"';
  // The apostrophe goes inside the quotes: -fix becomes "'-fix".
  if (formula) out += '\'';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void AppendHistoryCsv(std::string& out, const std::vector<CommitInfo>& commits,
                      const std::vector<CommitMark>& marks, const SeriesTree& series) {
  const std::vector<SeriesNode>& nodes = series.Nodes();
  // Node 0 is the root. `columns` and `paths` stay parallel: the header is written from one and
  // the rows from the other.
  std::vector<int32_t> columns = {0};
  std::vector<std::string> paths = {"."};
  for (int32_t child : nodes[0].Children) {
    if (nodes[static_cast<size_t>(child)].Kind != report::NodeKind::Directory) continue;
    columns.push_back(child);
    paths.push_back("./" + nodes[static_cast<size_t>(child)].Name);
  }
  out += "commit,committer_time,subject,missing";
  for (const std::string& path : paths) {
    for (const CounterColumn& column : kCounterColumns) {
      out += ',';
      AppendCsvField(out, path + " " + column.JsonName);
    }
  }
  out += "\r\n";
  // Holds how many runs have begun by this commit, so the current one is at run[c] - 1, and 0
  // means none yet. With runs from 0 and 5, it is 1 at commit 4 and 2 at commit 5. It only moves
  // forward, so the runs must be in order of From.
  std::vector<size_t> run(columns.size(), 0);  // each column's run at this commit
  for (uint32_t i = 0; i < commits.size(); ++i) {
    char hex[GIT_OID_HEXSZ + 1];
    git_oid_tostr(hex, sizeof hex, &commits[i].Id);
    out += hex;
    out += ',';
    out += UtcTime(commits[i].CommitterTime);
    out += ',';
    AppendCsvField(out, commits[i].Subject);
    out += ',';
    // `marks` is read by the commit's index and needs an entry for every commit.
    out += std::to_string(marks[i].MissingPaths.size());
    for (size_t c = 0; c < columns.size(); ++c) {
      const std::vector<Run>& runs = nodes[static_cast<size_t>(columns[c])].Runs;
      while (run[c] < runs.size() && runs[run[c]].From <= i) ++run[c];
      const Run* now = run[c] > 0 ? &runs[run[c] - 1] : nullptr;
      for (const CounterColumn& column : kCounterColumns) {
        out += ',';
        // A directory absent at this commit gets empty fields, not zeros; the commas are still
        // written to keep the columns aligned.
        if (now != nullptr && now->Present) out += std::to_string(now->Counts.*column.Field);
      }
    }
    out += "\r\n";
  }
}

}  // namespace brindle::history
