// The seven counters of a record. They are always handled together and in
// this order: rolled up together, compared together, reported in this order.
#ifndef BRINDLE_METRICS_COUNTERS_H_
#define BRINDLE_METRICS_COUNTERS_H_

#include <cstdint>

namespace brindle {

// 64-bit: a whole operating-system tree holds more than 2^31 characters, and
// a 32-bit counter would wrap to a negative number.
struct Counters {
  int64_t TotalLines = 0;
  int64_t CodeLines = 0;
  int64_t CommentLines = 0;
  int64_t BlankLines = 0;
  int64_t Terminators = 0;
  int64_t TotalChars = 0;
  int64_t CodeChars = 0;

  Counters& operator+=(const Counters& other) {
    TotalLines += other.TotalLines;
    CodeLines += other.CodeLines;
    CommentLines += other.CommentLines;
    BlankLines += other.BlankLines;
    Terminators += other.Terminators;
    TotalChars += other.TotalChars;
    CodeChars += other.CodeChars;
    return *this;
  }

  bool operator==(const Counters& other) const {
    return TotalLines == other.TotalLines && CodeLines == other.CodeLines &&
           CommentLines == other.CommentLines && BlankLines == other.BlankLines &&
           Terminators == other.Terminators && TotalChars == other.TotalChars &&
           CodeChars == other.CodeChars;
  }
  bool operator!=(const Counters& other) const { return !(*this == other); }
};

}  // namespace brindle

#endif  // BRINDLE_METRICS_COUNTERS_H_
