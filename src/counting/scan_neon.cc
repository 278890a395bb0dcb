// The chunk scan built for NEON, the scan of every aarch64 processor.
#include <cstring>

#include "counting/counting.h"
#include "counting/scan.h"

#if defined(BRINDLE_HAVE_NEON_CHUNKS)
#include "counting/neon_begin.h"
namespace brindle {
namespace neon {

// A count instruction on every aarch64 processor (CNT on a vector register).
BRINDLE_ALWAYS_INLINE uint64_t Popcount(uint64_t x) {
  return static_cast<uint64_t>(__builtin_popcountll(x));
}

// One instruction on every aarch64 processor; neither compiler has a builtin
// for it that both share.
BRINDLE_ALWAYS_INLINE uint64_t Reverse(uint64_t x) {
  uint64_t reversed;
  __asm__("rbit %0, %1" : "=r"(reversed) : "r"(x));
  return reversed;
}

BRINDLE_ALWAYS_INLINE ChunkMasks Classify(const unsigned char* chunk) {
  return ClassifyChunkNeon(chunk);
}

#include "counting/scan_lines.inc"

}  // namespace neon

size_t ScanLinesNeon(const unsigned char* s, size_t n, const ScanTarget& target) {
  return neon::ScanLines(s, n, target);
}

}  // namespace brindle
#include "counting/neon_end.h"
#endif
