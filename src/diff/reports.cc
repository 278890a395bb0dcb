/*
 * Loads one report in two steps, reading the whole text and then parsing it into the tree, and
 * turns a failure of either into one message that carries the shown name, not the path.
 */
#include "diff/reports.h"

#include "platform/platform.h"
#include "platform/whole_file.h"
#include "report/report_reader.h"

namespace brindle::diff {

bool LoadReport(const std::string& path, const std::string& shownName, ReportTree& tree,
                std::string& error) {
  std::string text;
  std::string reason;
  if (!ReadWholeFile(path, text, reason)) {
    error = "cannot read " + shownName + ": " + reason;
    return false;
  }
  report::ReadError problem;
  if (!report::ReadReport(text, kPathSeparator, tree, problem)) {
    const std::string column = problem.Column > 0 ? ":" + std::to_string(problem.Column) : "";
    error = shownName + ":" + std::to_string(problem.Line) + column + ": " + problem.Message;
    return false;
  }
  return true;
}

}  // namespace brindle::diff
