// The two reports as brindle-diff takes them in: read by the companion
// programs' shared report reader, with its refusals unchanged. Everything the
// diff knows of the reader goes through this header.
#ifndef BRINDLE_DIFF_REPORTS_H_
#define BRINDLE_DIFF_REPORTS_H_

#include <string>

#include "metrics/counters.h"
#include "metrics/report_format.h"
#include "report/tree.h"

namespace brindle::diff {

using ReportTree = report::Tree;
using ReportNode = report::Node;
using report::NodeKind;

// The report at `path` ("-": standard input). False, with `error` set to
// "FILE:LINE: cause" (or "FILE:LINE:COLUMN: cause") for a report the reader
// refuses, or to "cannot read FILE: reason"; FILE is `shownName`.
bool LoadReport(const std::string& path, const std::string& shownName, ReportTree& tree,
                std::string& error);

}  // namespace brindle::diff

#endif  // BRINDLE_DIFF_REPORTS_H_
