#include "report/load_report.h"

#include "platform/platform.h"
#include "platform/whole_file.h"
#include "report/report_reader.h"

namespace brindle::report {

bool LoadReport(const std::string& path, const std::string& shownName, Tree& tree,
                std::string& error) {
  // The text goes when this returns: the tree is all that is kept of it.
  std::string text;
  std::string reason;
  if (!ReadWholeFile(path, text, reason)) {
    error = "cannot read " + shownName + ": " + reason;
    return false;
  }
  ReadError problem;
  if (!ReadReport(text, kPathSeparator, tree, problem)) {
    const std::string column = problem.Column > 0 ? ":" + std::to_string(problem.Column) : "";
    error = shownName + ":" + std::to_string(problem.Line) + column + ": " + problem.Message;
    return false;
  }
  return true;
}

}  // namespace brindle::report
