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

// Each byte's bits reversed by a table lookup per half byte, then the bytes
// in reverse order: half the instructions of the shifts and masks.
BRINDLE_ALWAYS_INLINE uint64_t Reverse(uint64_t x) {
  const __m128i reversedNibble =
      _mm_setr_epi8(0x0, 0x8, 0x4, 0xc, 0x2, 0xa, 0x6, 0xe, 0x1, 0x9, 0x5, 0xd, 0x3, 0xb, 0x7, 0xf);
  const __m128i lowNibble = _mm_set1_epi8(0x0f);
  const __m128i v = _mm_cvtsi64_si128(static_cast<long long>(x));
  const __m128i low = _mm_shuffle_epi8(reversedNibble, _mm_and_si128(v, lowNibble));
  const __m128i high =
      _mm_shuffle_epi8(reversedNibble, _mm_and_si128(_mm_srli_epi16(v, 4), lowNibble));
  const __m128i bytes = _mm_or_si128(_mm_slli_epi16(low, 4), high);
  return __builtin_bswap64(static_cast<uint64_t>(_mm_cvtsi128_si64(bytes)));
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
