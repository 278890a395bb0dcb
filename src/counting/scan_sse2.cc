// The chunk scan built for SSE2, which every x86-64 processor has, so it
// needs no target region.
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

BRINDLE_ALWAYS_INLINE uint64_t Reverse(uint64_t x) {
  x = ((x >> 1) & 0x5555555555555555u) | ((x & 0x5555555555555555u) << 1);
  x = ((x >> 2) & 0x3333333333333333u) | ((x & 0x3333333333333333u) << 2);
  x = ((x >> 4) & 0x0f0f0f0f0f0f0f0fu) | ((x & 0x0f0f0f0f0f0f0f0fu) << 4);
  return __builtin_bswap64(x);
}

// Every x86-64 processor has SSE2: sixteen bytes per compare.
BRINDLE_ALWAYS_INLINE ChunkMasks Classify(const unsigned char* s) {
  const __m128i lineFeed = _mm_set1_epi8('\n');
  const __m128i above32 = _mm_set1_epi8(33);
  const __m128i space = _mm_set1_epi8(' ');
  const __m128i semicolon = _mm_set1_epi8(';');
  const __m128i slash = _mm_set1_epi8('/');
  const __m128i carriageReturn = _mm_set1_epi8('\r');
  ChunkMasks m;
  for (int k = 0; k < kChunkSize / 16; ++k) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16 * k));
    auto bits = [&](__m128i eq) {
      return static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(eq))) << (16 * k);
    };
    m.LineFeed |= bits(_mm_cmpeq_epi8(v, lineFeed));
    // Unsigned: max(c, 33) == c exactly when c > 32, bytes 128-255 included.
    m.Text |= bits(_mm_cmpeq_epi8(_mm_max_epu8(v, above32), v));
    m.Space |= bits(_mm_cmpeq_epi8(v, space));
    m.Semicolon |= bits(_mm_cmpeq_epi8(v, semicolon));
    m.Slash |= bits(_mm_cmpeq_epi8(v, slash));
    m.CarriageReturn |= bits(_mm_cmpeq_epi8(v, carriageReturn));
  }
  return m;
}

#include "counting/scan_lines.inc"

}  // namespace sse2

ChunkMasks ClassifyChunkSse2(const unsigned char* s) { return sse2::Classify(s); }

size_t ScanLinesSse2(const unsigned char* s, size_t n, const ScanTarget& target) {
  return sse2::ScanLines(s, n, target);
}

}  // namespace brindle
#endif
