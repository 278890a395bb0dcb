// The report trees as brindle-diff takes them in, read by the companion
// programs' shared report reader with its refusals unchanged
// (report::LoadReport).
#ifndef BRINDLE_DIFF_REPORTS_H_
#define BRINDLE_DIFF_REPORTS_H_

#include "metrics/counters.h"
#include "metrics/report_format.h"
#include "report/tree.h"

namespace brindle::diff {

using ReportTree = report::Tree;
using ReportNode = report::Node;
using report::NodeKind;

}  // namespace brindle::diff

#endif  // BRINDLE_DIFF_REPORTS_H_
