// brindle-history report: one revision's report, as brindle /S writes it in
// a checkout of that revision.
#ifndef BRINDLE_HISTORY_REPORT_H_
#define BRINDLE_HISTORY_REPORT_H_

#include <cstddef>
#include <string>

#include "history/repository.h"

namespace brindle::history {

// What brindle's run in the checkout would write.
struct ReportText {
  std::string console;
  std::string log;
  bool failed = false;  // it ends with the failure report (exit status 1)
  bool logCreated = true;
};

// The report of `revision`'s tree, its blobs read by `threads` threads.
// Throws Trouble.
ReportText MakeReport(const Repository& repository, const std::string& revision, size_t threads);

}  // namespace brindle::history

#endif  // BRINDLE_HISTORY_REPORT_H_
