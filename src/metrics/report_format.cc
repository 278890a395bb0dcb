/*
 * Builds the title line and the column header from the shared constants and column tables.
 */
#include "metrics/report_format.h"

namespace brindle {
namespace {

void AppendRightAligned(std::string& out, std::string_view text, size_t width) {
  if (text.size() < width) out.append(width - text.size(), ' ');
  out += text;
}

}  // namespace

std::string Title(std::string_view version) {
  return kTitleStart + std::string(version) + kTitleEnd;
}

std::string ColumnHeader(bool log) {
  std::string header = ":";
  // The colon counts toward the 24 characters, so "Total", right-aligned in 7, ends at the 31st.
  header.resize(NameWidth, ' ');
  for (const CounterColumn& column : kCounterColumns)
    AppendRightAligned(header, column.Label, column.Width);
  if (log) {
    for (const RatioColumn& column : kRatioColumns)
      AppendRightAligned(header, column.Label, kRatioWidth);
  }
  return header;
}

}  // namespace brindle
