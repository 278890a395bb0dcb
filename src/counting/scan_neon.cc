// The chunk scan built for NEON, the scan of every aarch64 processor.
#include <cstring>

#include "counting/chunk_masks.h"
#include "counting/counting.h"
#include "counting/scan.h"

#if defined(BRINDLE_HAVE_NEON_CHUNKS)
#include <arm_neon.h>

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

// NEON has no byte movemask. The chunk is loaded four ways interleaved, so
// lane j of compare k holds the result for byte 4j + k: shifting the four
// results into one another leaves each lane with its four bytes' bits (twice
// over), and a narrowing shift packs two lanes into each byte of the mask.
BRINDLE_ALWAYS_INLINE uint64_t NeonBits(uint8x16_t eq0, uint8x16_t eq1, uint8x16_t eq2,
                                        uint8x16_t eq3) {
  const uint8x16_t low = vsriq_n_u8(eq1, eq0, 1);     // bit 7: byte 4j+1, below: 4j
  const uint8x16_t high = vsriq_n_u8(eq3, eq2, 1);    // bit 7: byte 4j+3, below: 4j+2
  const uint8x16_t four = vsriq_n_u8(high, low, 2);   // bits 7-4: bytes 4j+3 .. 4j
  const uint8x16_t both = vsriq_n_u8(four, four, 4);  // the same in bits 3-0
  const uint8x8_t packed = vshrn_n_u16(vreinterpretq_u16_u8(both), 4);
  return vget_lane_u64(vreinterpret_u64_u8(packed), 0);
}

// The compares are of unsigned bytes, as they must be: plain char is unsigned
// on ARM and signed on x86, and bytes 128-255 are text on both.
BRINDLE_ALWAYS_INLINE ChunkMasks Classify(const unsigned char* s) {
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

#include "counting/scan_lines.inc"

}  // namespace neon

ChunkMasks ClassifyChunkNeon(const unsigned char* s) { return neon::Classify(s); }

ScanEnd ScanLinesNeon(const unsigned char* s, size_t n, bool inBlockComment,
                      const ScanTarget& target) {
  return neon::ScanLines(s, n, inBlockComment, target);
}

}  // namespace brindle
#include "counting/neon_end.h"
#endif
