// The log's ratio columns.
#ifndef BRINDLE_METRICS_RATIO_H_
#define BRINDLE_METRICS_RATIO_H_

#include <cstdint>
#include <string>

namespace brindle {

// One ratio field: numerator / denominator with three decimals, right-aligned
// in 7 characters (wider when it needs more); "    Nan" when the denominator
// is below 1.
std::string FormatRatio(int64_t numerator, int64_t denominator);

}  // namespace brindle

#endif  // BRINDLE_METRICS_RATIO_H_
