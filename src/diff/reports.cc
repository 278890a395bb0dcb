#include "diff/reports.h"

#include "map/files.h"
#include "map/report_reader.h"
#include "platform/platform.h"

namespace brindle::diff {

bool LoadReport(const std::string& path, const std::string& shownName, ReportTree& tree,
                std::string& error) {
  std::string text;
  std::string reason;
  if (!map::ReadWholeFile(path, text, reason)) {
    error = "cannot read " + shownName + ": " + reason;
    return false;
  }
  map::ReadError problem;
  if (!map::ReadReport(text, kPathSeparator, tree, problem)) {
    error = shownName + ":" + std::to_string(problem.Line) + ": " + problem.Message;
    return false;
  }
  return true;
}

Counters CountersOf(const ReportNode& node) {
  Counters c;
  c.TotalLines = node.Counts[map::Total];
  c.CodeLines = node.Counts[map::Code];
  c.CommentLines = node.Counts[map::Commt];
  c.BlankLines = node.Counts[map::Blank];
  c.Terminators = node.Counts[map::Termn];
  c.TotalChars = node.Counts[map::TotChars];
  c.CodeChars = node.Counts[map::CodeChar];
  return c;
}

}  // namespace brindle::diff
