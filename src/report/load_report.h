// A report file read and checked in one step, as the companion programs
// take their input.
#ifndef BRINDLE_REPORT_LOAD_REPORT_H_
#define BRINDLE_REPORT_LOAD_REPORT_H_

#include <string>

#include "report/tree.h"

namespace brindle::report {

// The report at `path` ("-": standard input) read into `tree` with this
// build's separator as the fallback. False, with `error` set to "FILE:LINE:
// cause" (or "FILE:LINE:COLUMN: cause") for a report the reader refuses, or
// to "cannot read FILE: reason"; FILE is `shownName`.
bool LoadReport(const std::string& path, const std::string& shownName, Tree& tree,
                std::string& error);

}  // namespace brindle::report

#endif  // BRINDLE_REPORT_LOAD_REPORT_H_
