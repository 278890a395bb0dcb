#include "metrics/metrics.h"

#include "metrics/ratio.h"

namespace brindle {
namespace {

// Written before a number that fills its field, unless the row already ends
// with a space: the number would otherwise run into the text before it, and
// neither a reader nor a script could tell the figures apart.
void SeparateField(std::string& out) {
  if (!out.empty() && out.back() != ' ') out.push_back(' ');
}

// Right-aligns `value` in `width` characters; a wider number is written in
// full, never cut. A width of 0 writes the bare number, inside a label.
void AppendField(std::string& out, int64_t value, size_t width) {
  char digits[24];
  size_t n = 0;
  // Negate in unsigned arithmetic so the most negative value cannot overflow.
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) digits[n++] = '-';
  if (n < width) {
    out.append(width - n, ' ');
  } else if (width > 0) {
    SeparateField(out);
  }
  while (n > 0) out.push_back(digits[--n]);
}

void AppendRatio(std::string& out, int64_t numerator, int64_t denominator) {
  const std::string field = FormatRatio(numerator, denominator);
  if (field[0] != ' ') SeparateField(out);
  out += field;
}

}  // namespace

Metrics Metrics::Create(bool isSummary, std::string name) {
  Metrics m;
  m.IsSummary = isSummary;
  m.Name = std::move(name);
  return m;
}

void Metrics::Add(const Metrics& other) {
  Members += other.IsSummary ? other.Members : 1;
  Counters::operator+=(other);
}

std::string RowLabel(const std::string& name, bool (*isDelimiter)(char)) {
  size_t start = name.size();
  while (start > 0 && !isDelimiter(name[start - 1])) --start;
  return name.substr(start);
}

void Metrics::Report(std::string& console, std::string& log, bool (*isDelimiter)(char)) const {
  std::string row = RowLabel(Name, isDelimiter);
  if (IsSummary) {
    if (Members == 0) return;
    std::string label = ":" + row + " (";
    AppendField(label, Members, 0);
    label += ")";
    row = std::move(label);
  }
  if (row.size() < NameWidth) row.append(NameWidth - row.size(), ' ');
  for (const CounterColumn& column : kCounterColumns)
    AppendField(row, this->*column.Field, column.Width);

  console += row;
  console += kEol;
  log += row;
  for (const RatioColumn& column : kRatioColumns)
    AppendRatio(log, this->*column.Numerator, this->*column.Denominator);
  log += kEol;
  if (IsSummary) {
    console += kEol;
    log += kEol;
  }
}

void PrintHeader(std::string& console, std::string& log) {
  console += ColumnHeader(false);
  console += kEol;
  log += ColumnHeader(true);
  log += kEol;
}

}  // namespace brindle
