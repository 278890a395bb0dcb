// Reads the report brindle wrote, its log or its console output, back into
// the tree it describes, and checks that it is whole and adds up.
#ifndef BRINDLE_REPORT_REPORT_READER_H_
#define BRINDLE_REPORT_REPORT_READER_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "report/report_lines.h"
#include "report/tree.h"

namespace brindle::report {

struct ReadError {
  int64_t Line = 0;     // 1-based; one past the last line when the text ends early
  int64_t Column = 0;   // 1-based byte in the line, where it points at one; else 0
  std::string Message;  // what was expected, and what was found
};

// Fills `tree` from the report. Returns false, with `error` set, for a report
// that has a line fitting no rule, does not add up, or is cut short (the run
// failed or stopped, or the text ends early); `tree` is then unspecified.
// `nativeSeparator` is the separator assumed for module paths when nothing in
// the report shows which build wrote it (a report of one directory).
bool ReadReport(std::string_view text, char nativeSeparator, Tree& tree, ReadError& error);

// The same from bytes as they arrive: input that is no report is refused
// after its first block, and a report is read in memory in proportion to
// its size. A failed read ends it as a refusal too; `source` has the reason.
bool ReadReport(ByteSource& source, char nativeSeparator, Tree& tree, ReadError& error);

}  // namespace brindle::report

#endif  // BRINDLE_REPORT_REPORT_READER_H_
