// The byte classes the line counter needs, 64 bytes at a time: one bit per
// byte, bit i for byte i, so a line's counts come from a few bit operations
// instead of a test per byte.
#ifndef BRINDLE_COUNTING_CHUNK_MASKS_H_
#define BRINDLE_COUNTING_CHUNK_MASKS_H_

#include <cstdint>

// Which classifiers the build has; each lives with its scan, in
// scan_<instruction set>.cc.
#if defined(__SSE2__)
#define BRINDLE_HAVE_SSE2_CHUNKS 1
#endif
// GCC and Clang both build AVX2 and AVX-512 code for functions that ask for
// it, whatever the target of the rest of the program; the processor is
// checked at run time.
#if defined(__GNUC__) && defined(__x86_64__)
#define BRINDLE_HAVE_AVX2_CHUNKS 1
#define BRINDLE_HAVE_AVX512_CHUNKS 1
#endif
// Every aarch64 processor has NEON (Advanced SIMD).
#if defined(__aarch64__)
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

// Each scan's classifier, for the tests; the scans inline their own. One
// built for an instruction set the processor lacks must not be called.
#if defined(BRINDLE_HAVE_SSE2_CHUNKS)
ChunkMasks ClassifyChunkSse2(const unsigned char* s);
#endif
#if defined(BRINDLE_HAVE_AVX2_CHUNKS)
ChunkMasks ClassifyChunkAvx2(const unsigned char* s);
#endif
#if defined(BRINDLE_HAVE_AVX512_CHUNKS)
ChunkMasks ClassifyChunkAvx512(const unsigned char* s);
#endif
#if defined(BRINDLE_HAVE_NEON_CHUNKS)
ChunkMasks ClassifyChunkNeon(const unsigned char* s);
#endif

}  // namespace brindle

#endif  // BRINDLE_COUNTING_CHUNK_MASKS_H_
