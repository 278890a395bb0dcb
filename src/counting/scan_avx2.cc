// The chunk scan built for AVX2, POPCNT and BMI inside a target region, so
// the program still runs on any x86-64: the scan is only chosen on a
// processor that has them.
#include <cstring>

#include "counting/counting.h"
#include "counting/scan.h"

#if defined(BRINDLE_HAVE_AVX2_CHUNKS)
#include "counting/avx2_begin.h"
namespace brindle {
namespace avx2 {

BRINDLE_ALWAYS_INLINE uint64_t Popcount(uint64_t x) {
  return static_cast<uint64_t>(__builtin_popcountll(x));
}

BRINDLE_ALWAYS_INLINE ChunkMasks Classify(const unsigned char* chunk) {
  return ClassifyChunkAvx2(chunk);
}

#include "counting/scan_lines.inc"

}  // namespace avx2

size_t ScanLinesAvx2(const unsigned char* s, size_t n, const ScanTarget& target) {
  return avx2::ScanLines(s, n, target);
}

}  // namespace brindle
#include "counting/avx2_end.h"
#endif
