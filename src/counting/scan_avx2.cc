// The chunk scan built for AVX2, POPCNT and BMI inside a target region, so
// the program still runs on any x86-64: the scan is only chosen on a
// processor that has them.
#include <cstring>

#include "counting/chunk_masks.h"
#include "counting/counting.h"
#include "counting/scan.h"

#if defined(BRINDLE_HAVE_AVX2_CHUNKS)
#include <immintrin.h>

#include "counting/avx2_begin.h"
namespace brindle {
namespace avx2 {

BRINDLE_ALWAYS_INLINE uint64_t Popcount(uint64_t x) {
  return static_cast<uint64_t>(__builtin_popcountll(x));
}

#include "counting/reverse_bits_x86.inc"

// Thirty-two bytes per compare.
BRINDLE_ALWAYS_INLINE ChunkMasks Classify(const unsigned char* s) {
  const __m256i lineFeed = _mm256_set1_epi8('\n');
  const __m256i above32 = _mm256_set1_epi8(33);
  const __m256i space = _mm256_set1_epi8(' ');
  const __m256i semicolon = _mm256_set1_epi8(';');
  const __m256i slash = _mm256_set1_epi8('/');
  const __m256i carriageReturn = _mm256_set1_epi8('\r');
  ChunkMasks m;
  for (int k = 0; k < kChunkSize / 32; ++k) {
    __m256i v =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 32 * static_cast<ptrdiff_t>(k)));
    const int shift = 32 * k;
#define BRINDLE_BITS(eq) \
  (static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(eq))) << shift)
    m.LineFeed |= BRINDLE_BITS(_mm256_cmpeq_epi8(v, lineFeed));
    m.Text |= BRINDLE_BITS(_mm256_cmpeq_epi8(_mm256_max_epu8(v, above32), v));
    m.Space |= BRINDLE_BITS(_mm256_cmpeq_epi8(v, space));
    m.Semicolon |= BRINDLE_BITS(_mm256_cmpeq_epi8(v, semicolon));
    m.Slash |= BRINDLE_BITS(_mm256_cmpeq_epi8(v, slash));
    m.CarriageReturn |= BRINDLE_BITS(_mm256_cmpeq_epi8(v, carriageReturn));
#undef BRINDLE_BITS
  }
  return m;
}

#include "counting/scan_lines.inc"

}  // namespace avx2

ChunkMasks ClassifyChunkAvx2(const unsigned char* s) { return avx2::Classify(s); }

ScanEnd ScanLinesAvx2(const unsigned char* s, size_t n, bool inBlockComment,
                      const ScanTarget& target) {
  return avx2::ScanLines(s, n, inBlockComment, target);
}

}  // namespace brindle
#include "counting/avx2_end.h"
#endif
