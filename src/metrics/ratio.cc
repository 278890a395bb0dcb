#include "metrics/ratio.h"

namespace brindle {

std::string FormatRatio(int64_t, int64_t) { return "    Nan"; }

}  // namespace brindle
