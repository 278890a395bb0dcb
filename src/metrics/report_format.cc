/*
 * Builds the title, failure report and column header as strings from the header's constants and
 * column tables.
 */
#include "metrics/report_format.h"

#include <cstdio>

namespace brindle {
namespace {

void AppendRightAligned(std::string& out, std::string_view text, size_t width) {
  // "Code" in 7 gets three spaces; text wider than its column is kept whole and shifts what
  // follows.
  if (text.size() < width) out.append(width - text.size(), ' ');
  out += text;
}

}  // namespace

std::string Title(std::string_view version) {
  return kTitleStart + std::string(version) + kTitleEnd;
}

std::string FailureReport(const InOutError& error, std::string_view program) {
  char address[16];
  std::snprintf(address, sizeof address, "%08X", static_cast<unsigned>(error.site));
  // The std::string makes this concatenation; two character arrays cannot be added.
  return kFailureStart + std::string("EInOutError") + kFailureModule + std::string(program) +
         kFailureAt + address + "." + kEol + ErrorText(error.code) + "." + kEol + kEol;
}

std::string ColumnHeader(bool log) {
  std::string header = ":";
  header.resize(NameWidth, ' ');
  for (const CounterColumn& column : kCounterColumns)
    AppendRightAligned(header, column.Label, column.Width);
  // The ratio columns widen the header from 77 characters to 105.
  if (log) {
    for (const RatioColumn& column : kRatioColumns)
      AppendRightAligned(header, column.Label, kRatioWidth);
  }
  return header;
}

}  // namespace brindle
