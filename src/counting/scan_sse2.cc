// The chunk scan built for SSE2, which every x86-64 processor has, so it
// needs no target region; and built again for the processors that also have
// the POPCNT instruction (nearly all), which counts a mask's bits in one
// instruction instead of a dozen. Both are the sse2 scan: the processor
// decides which one runs.
#include <cstring>

#include "counting/chunk_masks.h"
#include "counting/counting.h"
#include "counting/scan.h"

#if defined(BRINDLE_HAVE_SSE2_CHUNKS)
#include <emmintrin.h>

namespace brindle {
namespace sse2 {

// The builtin is a library call where the target does not promise a
// population-count instruction: plain bit arithmetic then, inline.
BRINDLE_ALWAYS_INLINE uint64_t Popcount(uint64_t x) {
  x -= (x >> 1) & 0x5555555555555555u;
  x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
  x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0fu;
  return (x * 0x0101010101010101u) >> 56;
}

#include "counting/scan_sse2.inc"

}  // namespace sse2

ChunkMasks ClassifyChunkSse2(const unsigned char* s) { return sse2::Classify(s); }

ScanEnd ScanLinesSse2(const unsigned char* s, size_t n, bool inBlockComment,
                      const ScanTarget& target) {
  return sse2::ScanLines(s, n, inBlockComment, target);
}

}  // namespace brindle

#include "counting/popcnt_begin.h"
namespace brindle {
namespace sse2_popcnt {

BRINDLE_ALWAYS_INLINE uint64_t Popcount(uint64_t x) {
  return static_cast<uint64_t>(__builtin_popcountll(x));
}

#include "counting/scan_sse2.inc"

}  // namespace sse2_popcnt

ScanEnd ScanLinesSse2Popcnt(const unsigned char* s, size_t n, bool inBlockComment,
                            const ScanTarget& target) {
  return sse2_popcnt::ScanLines(s, n, inBlockComment, target);
}

}  // namespace brindle
#include "counting/popcnt_end.h"
#endif
