/*
 * Appends the whole history to the caller's string as one JSON object: the counters' names, then
 * the commits, then the tree of nodes with their runs. A node's runs are written as parallel
 * arrays, where entry n of each counter belongs to entry n of "from". The counters' names and the
 * columns come from the same table, so they agree in order.
 */
#include "history/json_writer.h"

#include "metrics/report_format.h"
#include "report/json_text.h"
#include "report/json_tree.h"

namespace brindle::history {
namespace {

using report::AppendJsonNumber;
using report::AppendJsonString;

void AppendId(std::string& out, const git_oid& id) {
  // One more than the hex digits, for the NUL git_oid_tostr ends them with.
  char hex[GIT_OID_HEXSZ + 1];
  git_oid_tostr(hex, sizeof hex, &id);
  out += '"';
  out += hex;
  out += '"';
}

void AppendCommit(std::string& out, const CommitInfo& commit, const CommitMark& mark) {
  out += "{\"id\":";
  AppendId(out, commit.Id);
  out += ",\"parents\":[";
  for (size_t i = 0; i < commit.Parents.size(); ++i) {
    if (i > 0) out += ',';
    AppendId(out, commit.Parents[i]);
  }
  out += "],\"author_time\":";
  AppendJsonNumber(out, commit.AuthorTime);
  out += ",\"committer_time\":";
  AppendJsonNumber(out, commit.CommitterTime);
  out += ",\"subject\":";
  AppendJsonString(out, commit.Subject);
  // The key is left out when nothing is missing, so its absence means an empty list.
  if (!mark.MissingPaths.empty()) {
    out += ",\"missing\":[";
    for (size_t i = 0; i < mark.MissingPaths.size(); ++i) {
      if (i > 0) out += ',';
      AppendJsonString(out, mark.MissingPaths[i]);
    }
    out += ']';
  }
  out += '}';
}

// The runs column by column: "from", then each counter, null where the
// node has no row. A node without runs before its first commit starts absent.
void AppendRuns(std::string& out, const SeriesNode& node) {
  // A first run with From 3 gives "from":[0,3] and each counter [null,x]; no runs at all give [0]
  // and [null]. The extra entry must go into every column, or the arrays no longer line up.
  const bool leadingAbsent = node.Runs.empty() || node.Runs.front().From > 0;
  out += ",\"runs\":{\"from\":[";
  bool first = true;
  auto separator = [&] {
    if (!first) out += ',';
    first = false;
  };
  if (leadingAbsent) {
    separator();
    out += '0';
  }
  for (const Run& run : node.Runs) {
    separator();
    AppendJsonNumber(out, run.From);
  }
  out += ']';
  for (const CounterColumn& column : kCounterColumns) {
    out += ",\"";
    out += column.JsonName;
    out += "\":[";
    // The lambda holds `first` by reference, so this starts each column without a leading comma.
    first = true;
    if (leadingAbsent) {
      separator();
      out += "null";
    }
    for (const Run& run : node.Runs) {
      separator();
      if (run.Present) {
        AppendJsonNumber(out, run.Counts.*column.Field);
      } else {
        out += "null";
      }
    }
    out += ']';
  }
  out += '}';
}

}  // namespace

void AppendHistoryJson(std::string& out, const std::vector<CommitInfo>& commits,
                       const std::vector<CommitMark>& marks, const SeriesTree& series) {
  out += "{\"format\":\"brindle-history\",\"version\":1,\"separator\":\"/\",\"counters\":[";
  for (size_t i = 0; i < kCounterCount; ++i) {
    if (i > 0) out += ',';
    AppendJsonString(out, kCounterColumns[i].JsonName);
  }
  out += "],\"commits\":[";
  for (size_t i = 0; i < commits.size(); ++i) {
    if (i > 0) out += ',';
    out += '\n';
    // `marks` must hold an entry for each commit, in the same order: the index is not checked.
    AppendCommit(out, commits[i], marks[i]);
  }
  out += "],\n\"tree\":";
  report::AppendJsonTree(out, series.Nodes(), ".", '/',
                         [&](const SeriesNode& node) { AppendRuns(out, node); });
  out += "}\n";
}

}  // namespace brindle::history
