// The counter record of a file, a module or a directory, and its report row.
#ifndef BRINDLE_METRICS_METRICS_H_
#define BRINDLE_METRICS_METRICS_H_

#include <cstdint>
#include <string>

#include "metrics/counters.h"
#include "metrics/report_format.h"
#include "platform/platform.h"

namespace brindle {

// The seven counters are the base, so a record's counters are read by their
// own names (record.TotalLines) and rolled up or compared as one value.
class Metrics : public Counters {
 public:
  static Metrics Create(bool isSummary, std::string name);

  // Rolls `other` into this record: a summary brings its members, anything
  // else counts as one member.
  void Add(const Metrics& other);

  // Appends this record's row to the two texts, each line ending in CR LF:
  // `console` gets the seven counters, `log` the same and the four ratios.
  // A number as wide as its field or wider gets one space before it unless
  // the row already ends with one; rows whose numbers fit are unchanged.
  // A summary without members writes nothing. `isDelimiter` tells the path
  // delimiters a name is cut at (RowLabel): this build's, unless the name is
  // a label already, as a report's reader has it.
  void Report(std::string& console, std::string& log,
              bool (*isDelimiter)(char) = IsLabelDelimiter) const;

  bool IsSummary = false;
  std::string Name;
  int64_t Members = 0;
};

// Appends the column header line of a table to both texts.
void PrintHeader(std::string& console, std::string& log);

// The label of a row: the name after its last path delimiter.
std::string RowLabel(const std::string& name, bool (*isDelimiter)(char));

}  // namespace brindle

#endif  // BRINDLE_METRICS_METRICS_H_
