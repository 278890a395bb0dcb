// The chunk scan built for AVX-512 (F and BW), POPCNT and BMI inside a target
// region, so the program still runs on any x86-64: the scan is only chosen on
// a processor that has them.
#include <cstring>

#include "counting/chunk_masks.h"
#include "counting/counting.h"
#include "counting/scan.h"

#if defined(BRINDLE_HAVE_AVX512_CHUNKS)
#include <immintrin.h>

#include "counting/avx512_begin.h"
namespace brindle {
namespace avx512 {

BRINDLE_ALWAYS_INLINE uint64_t Popcount(uint64_t x) {
  return static_cast<uint64_t>(__builtin_popcountll(x));
}

#include "counting/reverse_bits_x86.inc"

// The whole chunk in one register: each compare gives its 64-bit mask
// directly, with no gathering of sign bits.
BRINDLE_ALWAYS_INLINE ChunkMasks Classify(const unsigned char* s) {
  const __m512i v = _mm512_loadu_si512(s);
  ChunkMasks m;
  m.LineFeed = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('\n'));
  m.Text = _mm512_cmpgt_epu8_mask(v, _mm512_set1_epi8(32));
  m.Space = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(' '));
  m.Semicolon = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(';'));
  m.Slash = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('/'));
  m.CarriageReturn = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('\r'));
  return m;
}

#include "counting/scan_lines.inc"

}  // namespace avx512

ChunkMasks ClassifyChunkAvx512(const unsigned char* s) { return avx512::Classify(s); }

ScanEnd ScanLinesAvx512(const unsigned char* s, size_t n, bool inBlockComment,
                        const ScanTarget& target) {
  return avx512::ScanLines(s, n, inBlockComment, target);
}

}  // namespace brindle
#include "counting/avx512_end.h"
#endif
