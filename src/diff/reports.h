// The two reports as brindle-diff takes them in: read by the companion
// programs' shared report reader, with its refusals unchanged. Everything the
// diff knows of the reader goes through this header.
#ifndef BRINDLE_DIFF_REPORTS_H_
#define BRINDLE_DIFF_REPORTS_H_

#include <string>

#include "metrics/counters.h"
#include "report/tree.h"

namespace brindle::diff {

using ReportTree = report::Tree;
using ReportNode = report::Node;
using report::NodeKind;

// The report at `path` ("-": standard input). False, with `error` set to
// "FILE:LINE: cause" for a report the reader refuses, or to "cannot read
// FILE: reason"; FILE is `shownName`.
bool LoadReport(const std::string& path, const std::string& shownName, ReportTree& tree,
                std::string& error);

// The seven counters in the report's column order, beside the reader's
// labels for them (the report's column labels, the JSON names).
constexpr int kColumnCount = report::kCounterCount;
constexpr int64_t Counters::*kColumns[kColumnCount] = {
    &Counters::TotalLines,  &Counters::CodeLines,  &Counters::CommentLines, &Counters::BlankLines,
    &Counters::Terminators, &Counters::TotalChars, &Counters::CodeChars};
inline const char* ColumnLabel(int column) { return report::kColumnLabels[column]; }
inline const char* ColumnJsonName(int column) { return report::kJsonNames[column]; }

// A row's seven counters as the one counter record of the program.
Counters CountersOf(const ReportNode& node);
// And back, for the tests that build trees by hand.
void SetCounters(ReportNode& node, const Counters& counts);

}  // namespace brindle::diff

#endif  // BRINDLE_DIFF_REPORTS_H_
