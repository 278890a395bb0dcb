#include "counting/chunk_masks.h"

#include <gtest/gtest.h>

#include <random>

#include "counting/scan.h"

namespace brindle {
namespace {

void ExpectSame(const ChunkMasks& a, const ChunkMasks& b) {
  EXPECT_EQ(a.LineFeed, b.LineFeed);
  EXPECT_EQ(a.Text, b.Text);
  EXPECT_EQ(a.Space, b.Space);
  EXPECT_EQ(a.Semicolon, b.Semicolon);
  EXPECT_EQ(a.Slash, b.Slash);
  EXPECT_EQ(a.CarriageReturn, b.CarriageReturn);
}

// Every variant the build has, on this processor, against the definition.
void ExpectEveryVariantAgrees(const unsigned char* chunk) {
  ChunkMasks expected = ClassifyChunkBytes(chunk);
#if defined(BRINDLE_HAVE_SSE2_CHUNKS)
  ExpectSame(ClassifyChunkSse2(chunk), expected);
#endif
#if defined(BRINDLE_HAVE_AVX2_CHUNKS)
  if (ScanAvailable(ScanKind::Avx2)) ExpectSame(ClassifyChunkAvx2(chunk), expected);
#endif
#if defined(BRINDLE_HAVE_AVX512_CHUNKS)
  if (ScanAvailable(ScanKind::Avx512)) ExpectSame(ClassifyChunkAvx512(chunk), expected);
#endif
#if defined(BRINDLE_HAVE_NEON_CHUNKS)
  ExpectSame(ClassifyChunkNeon(chunk), expected);
#endif
}

TEST(ClassifyChunk, BytesAroundTheBoundariesOfEachClass) {
  // 32 and 33 bound the text class; 127, 128 and 255 catch a signed compare.
  const unsigned char kEdges[] = {0,  9,  10, 11, 13, 31,  32,  33, 46,
                                  47, 48, 58, 59, 60, 127, 128, 255};
  unsigned char chunk[kChunkSize];
  for (int i = 0; i < kChunkSize; ++i) chunk[i] = kEdges[i % sizeof kEdges];
  ExpectEveryVariantAgrees(chunk);
  ChunkMasks m = ClassifyChunkBytes(chunk);
  EXPECT_EQ(m.LineFeed & 0xff, uint64_t{1} << 2);
  EXPECT_EQ(m.Text & 0x1ffff, uint64_t{0x1ff80});
}

// A byte in the wrong bit, or a byte class that depends on the sign of char,
// shows here: each of the 256 values at each of the 64 positions.
TEST(ClassifyChunk, EveryByteValueAtEveryPosition) {
  unsigned char chunk[kChunkSize];
  for (int value = 0; value < 256; ++value) {
    for (int i = 0; i < kChunkSize; ++i) chunk[i] = static_cast<unsigned char>(value + i);
    ExpectEveryVariantAgrees(chunk);
  }
}

TEST(ClassifyChunk, AgreesWithTheByteByByteDefinition) {
  std::mt19937 rng(7);
  unsigned char chunk[kChunkSize];
  for (int round = 0; round < 2000; ++round) {
    for (unsigned char& c : chunk) c = static_cast<unsigned char>(rng());
    ExpectEveryVariantAgrees(chunk);
  }
}

}  // namespace
}  // namespace brindle
