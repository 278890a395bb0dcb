#include "diff/reports.h"

#include "map/files.h"
#include "platform/platform.h"
#include "report/report_reader.h"

namespace brindle::diff {

bool LoadReport(const std::string& path, const std::string& shownName, ReportTree& tree,
                std::string& error) {
  std::string text;
  std::string reason;
  if (!map::ReadWholeFile(path, text, reason)) {
    error = "cannot read " + shownName + ": " + reason;
    return false;
  }
  report::ReadError problem;
  if (!report::ReadReport(text, kPathSeparator, tree, problem)) {
    error = shownName + ":" + std::to_string(problem.Line) + ": " + problem.Message;
    return false;
  }
  return true;
}

Counters CountersOf(const ReportNode& node) {
  Counters c;
  for (int column = 0; column < kColumnCount; ++column) c.*kColumns[column] = node.Counts[column];
  return c;
}

void SetCounters(ReportNode& node, const Counters& counts) {
  for (int c = 0; c < kColumnCount; ++c) node.Counts[c] = counts.*kColumns[c];
}

}  // namespace brindle::diff
