// The chunk scan built for SSE2, which every x86-64 processor has, so it
// needs no target region.
#include <cstring>

#include "counting/counting.h"
#include "counting/scan.h"

#if defined(BRINDLE_HAVE_SSE2_CHUNKS)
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

BRINDLE_ALWAYS_INLINE uint64_t Reverse(uint64_t x) {
  x = ((x >> 1) & 0x5555555555555555u) | ((x & 0x5555555555555555u) << 1);
  x = ((x >> 2) & 0x3333333333333333u) | ((x & 0x3333333333333333u) << 2);
  x = ((x >> 4) & 0x0f0f0f0f0f0f0f0fu) | ((x & 0x0f0f0f0f0f0f0f0fu) << 4);
  return __builtin_bswap64(x);
}

BRINDLE_ALWAYS_INLINE ChunkMasks Classify(const unsigned char* chunk) {
  return ClassifyChunkSse2(chunk);
}

#include "counting/scan_lines.inc"

}  // namespace sse2

size_t ScanLinesSse2(const unsigned char* s, size_t n, const ScanTarget& target) {
  return sse2::ScanLines(s, n, target);
}

}  // namespace brindle
#endif
