// The log's ratio columns.
#ifndef BRINDLE_METRICS_RATIO_H_
#define BRINDLE_METRICS_RATIO_H_

#include <cstdint>
#include <string>

namespace brindle {

// One ratio field: numerator / denominator with three decimals, right-aligned
// in the ratio column's kRatioWidth (7) characters (wider, in full, when it
// needs more); "    Nan" when the denominator is below 1.
//
// The digits are those of the FPU's extended division stored as a double,
// written with 17 decimals (fewer significant places from 16 up) and then
// rounded half up to three, so 1/16 gives "  0.063" and a double just below
// 0.1055 gives "  0.106". They are computed in integers, so every build
// writes the same text.
std::string FormatRatio(int64_t numerator, int64_t denominator);

}  // namespace brindle

#endif  // BRINDLE_METRICS_RATIO_H_
