// The byte classes the line counter needs, 64 bytes at a time: one bit per
// byte, bit i for byte i, so a line's counts come from a few bit operations
// instead of a test per byte.
#ifndef BRINDLE_COUNTING_CHUNK_MASKS_H_
#define BRINDLE_COUNTING_CHUNK_MASKS_H_

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#define BRINDLE_HAVE_SSE2_CHUNKS 1
#endif
// GCC and Clang both build AVX2 code for functions that ask for it, whatever
// the target of the rest of the program; the processor is checked at run time.
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define BRINDLE_HAVE_AVX2_CHUNKS 1
#endif
// Every aarch64 processor has NEON (Advanced SIMD).
#if defined(__aarch64__)
#include <arm_neon.h>
#define BRINDLE_HAVE_NEON_CHUNKS 1
#endif

namespace brindle {

constexpr int kChunkSize = 64;

struct ChunkMasks {
  uint64_t LineFeed = 0;
  uint64_t Text = 0;  // bytes above 32, the ones trimming keeps
  uint64_t Space = 0;
  uint64_t Semicolon = 0;
  uint64_t Slash = 0;
  uint64_t CarriageReturn = 0;
};

// The plain definition, one byte at a time.
inline ChunkMasks ClassifyChunkBytes(const unsigned char* s) {
  ChunkMasks m;
  for (int i = 0; i < kChunkSize; ++i) {
    unsigned char c = s[i];
    uint64_t bit = uint64_t{1} << i;
    if (c == '\n') m.LineFeed |= bit;
    if (c > 32) m.Text |= bit;
    if (c == ' ') m.Space |= bit;
    if (c == ';') m.Semicolon |= bit;
    if (c == '/') m.Slash |= bit;
    if (c == '\r') m.CarriageReturn |= bit;
  }
  return m;
}

#if defined(BRINDLE_HAVE_SSE2_CHUNKS)
// Every x86-64 processor has SSE2: sixteen bytes per compare.
inline ChunkMasks ClassifyChunkSse2(const unsigned char* s) {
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
#endif

#if defined(BRINDLE_HAVE_AVX2_CHUNKS)
// Thirty-two bytes per compare, for processors with AVX2 (checked at run
// time by the caller); always inlined into a caller built for AVX2.
__attribute__((target("avx2"), always_inline)) inline ChunkMasks ClassifyChunkAvx2(
    const unsigned char* s) {
  const __m256i lineFeed = _mm256_set1_epi8('\n');
  const __m256i above32 = _mm256_set1_epi8(33);
  const __m256i space = _mm256_set1_epi8(' ');
  const __m256i semicolon = _mm256_set1_epi8(';');
  const __m256i slash = _mm256_set1_epi8('/');
  const __m256i carriageReturn = _mm256_set1_epi8('\r');
  ChunkMasks m;
  for (int k = 0; k < kChunkSize / 32; ++k) {
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 32 * k));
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
#endif

#if defined(BRINDLE_HAVE_NEON_CHUNKS)
// NEON has no byte movemask. The chunk is loaded four ways interleaved, so
// lane j of compare k holds the result for byte 4j + k: shifting the four
// results into one another leaves each lane with its four bytes' bits (twice
// over), and a narrowing shift packs two lanes into each byte of the mask.
inline uint64_t NeonBits(uint8x16_t eq0, uint8x16_t eq1, uint8x16_t eq2, uint8x16_t eq3) {
  const uint8x16_t low = vsriq_n_u8(eq1, eq0, 1);     // bit 7: byte 4j+1, below: 4j
  const uint8x16_t high = vsriq_n_u8(eq3, eq2, 1);    // bit 7: byte 4j+3, below: 4j+2
  const uint8x16_t four = vsriq_n_u8(high, low, 2);   // bits 7-4: bytes 4j+3 .. 4j
  const uint8x16_t both = vsriq_n_u8(four, four, 4);  // the same in bits 3-0
  const uint8x8_t packed = vshrn_n_u16(vreinterpretq_u16_u8(both), 4);
  return vget_lane_u64(vreinterpret_u64_u8(packed), 0);
}

// The compares are of unsigned bytes, as they must be: plain char is unsigned
// on ARM and signed on x86, and bytes 128-255 are text on both.
inline ChunkMasks ClassifyChunkNeon(const unsigned char* s) {
  const uint8x16x4_t v = vld4q_u8(s);
#define BRINDLE_BITS(test) NeonBits(test(v.val[0]), test(v.val[1]), test(v.val[2]), test(v.val[3]))
  const auto lineFeed = [](uint8x16_t x) { return vceqq_u8(x, vdupq_n_u8('\n')); };
  const auto text = [](uint8x16_t x) { return vcgtq_u8(x, vdupq_n_u8(32)); };
  const auto space = [](uint8x16_t x) { return vceqq_u8(x, vdupq_n_u8(' ')); };
  const auto semicolon = [](uint8x16_t x) { return vceqq_u8(x, vdupq_n_u8(';')); };
  const auto slash = [](uint8x16_t x) { return vceqq_u8(x, vdupq_n_u8('/')); };
  const auto carriageReturn = [](uint8x16_t x) { return vceqq_u8(x, vdupq_n_u8('\r')); };
  ChunkMasks m;
  m.LineFeed = BRINDLE_BITS(lineFeed);
  m.Text = BRINDLE_BITS(text);
  m.Space = BRINDLE_BITS(space);
  m.Semicolon = BRINDLE_BITS(semicolon);
  m.Slash = BRINDLE_BITS(slash);
  m.CarriageReturn = BRINDLE_BITS(carriageReturn);
#undef BRINDLE_BITS
  return m;
}
#endif

}  // namespace brindle

#endif  // BRINDLE_COUNTING_CHUNK_MASKS_H_
