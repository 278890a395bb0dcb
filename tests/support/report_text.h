// The report's banner, column headers and row layout as the tests expect
// them, in one place: the tests' own copy, so that a change to the
// program's text shows as a failure. Lines end in "\n", as the tests write
// them (e2e's Lines() turns them into CR LF).
#ifndef BRINDLE_TESTS_SUPPORT_REPORT_TEXT_H_
#define BRINDLE_TESTS_SUPPORT_REPORT_TEXT_H_

#include <string>

namespace brindle::report {

// The banner, and the empty line after it.
constexpr char kBanner[] =
    ": === Brindle v1.01 (2004/05/27)\n"
    ":     Lines, comments and statements of C and C++ source trees\n"
    "\n";

// clang-format off
constexpr char kHeader[] = ":                         Total   Code  Commt  Blank  Termn TotChars CodeChar\n";
constexpr char kLogHeader[] = ":                         Total   Code  Commt  Blank  Termn TotChars CodeChar Cmt/CL Blk/TL Trm/CL Chr/CL\n";
// clang-format on

// The label column's width.
constexpr size_t kLabelWidth = 24;

// A row: the label padded to the label column, then the fields as given
// (each with its leading spaces).
inline std::string Row(const std::string& label, const std::string& fields) {
  std::string row = label;
  if (row.size() < kLabelWidth) row.resize(kLabelWidth, ' ');
  return row + fields + "\n";
}

}  // namespace brindle::report

#endif  // BRINDLE_TESTS_SUPPORT_REPORT_TEXT_H_
