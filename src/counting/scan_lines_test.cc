// The chunk scan's whole-chunk sums, checked directly against the piece rules
// applied to each line of random chunks. The scan is built here from the same
// text the instruction-set files include, over the byte-by-byte classifier.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <string_view>

#include "counting/chunk_masks.h"
#include "counting/counting.h"
#include "counting/scan.h"
#include "support/reference_counter.h"

namespace brindle {
namespace plain {

inline uint64_t Popcount(uint64_t x) { return static_cast<uint64_t>(__builtin_popcountll(x)); }

inline uint64_t Reverse(uint64_t x) {
  uint64_t reversed = 0;
  for (int i = 0; i < 64; ++i) reversed |= ((x >> i) & 1) << (63 - i);
  return reversed;
}

inline ChunkMasks Classify(const unsigned char* s) { return ClassifyChunkBytes(s); }

#include "counting/scan_lines.inc"

}  // namespace plain

namespace {

// The rules for one marker-free line, as the line counter applies them.
void AddLineByRules(Counters& counts, bool inComment, std::string_view line) {
  const std::string_view text = Trim(line);
  counts.TotalLines += 1;
  if (text.empty()) {
    counts.BlankLines += 1;
    return;
  }
  counts.TotalChars += static_cast<int64_t>(text.size());
  if (inComment) {
    AddPieceInComment(counts);
  } else {
    AddPlainPiece(counts, static_cast<int64_t>(text.size()), CountSpacePairs(text),
                  CountTerminators(text));
  }
}

// Bytes without "/" or CR, with the runs of blanks and the one-character
// lines that the masks must find.
char RandomByte(std::mt19937& rng, int lineFeeds) {
  const char kBytes[] = {'a', 'b', ';', ' ', ' ', ' ', '\t', '\0', '}', '*', '\xe9'};
  if (static_cast<int>(rng() % 16) < lineFeeds) return '\n';
  return kBytes[rng() % sizeof kBytes];
}

TEST(LinesAtOnce, SumsAreThoseOfThePieceRulesLineByLine) {
  std::mt19937 rng(2024);
  for (int round = 0; round < 200000; ++round) {
    // Up to two chunks of an open line without a line feed, then a chunk
    // with line feeds, counted at once.
    const size_t before = kChunkSize * (rng() % 3);
    std::string bytes;
    const int blankness = static_cast<int>(rng() % 3);
    for (size_t i = 0; i < before; ++i) {
      char c = RandomByte(rng, 0);
      if (blankness == 0 || (blankness == 1 && rng() % 8 != 0)) c = rng() % 2 ? ' ' : '\t';
      bytes.push_back(c);
    }
    const int lineFeeds = 1 + static_cast<int>(rng() % 8);
    for (int i = 0; i < kChunkSize; ++i) bytes.push_back(RandomByte(rng, lineFeeds));
    if (bytes.find('\n', before) == std::string::npos) bytes[before + rng() % kChunkSize] = '\n';
    const bool inComment = rng() % 4 == 0;

    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    plain::OpenLine line;
    uint64_t spaceCarry = 0;
    for (size_t at = 0; at < before; at += kChunkSize) {
      plain::ExtendLine(line, plain::ReadChunk(s, bytes.size(), at, spaceCarry), ~uint64_t{0});
    }
    Counters got;
    plain::LinesAtOnce(line, plain::ReadChunk(s, bytes.size(), before, spaceCarry), got, inComment);

    Counters expected;
    size_t start = 0;
    for (size_t end; (end = bytes.find('\n', start)) != std::string::npos; start = end + 1) {
      AddLineByRules(expected, inComment, std::string_view(bytes).substr(start, end - start));
    }
    ASSERT_EQ(got, expected) << testing::PrintToString(bytes) << (inComment ? " in a comment" : "");

    // The line left open is the rest, as far as its last text so far.
    const std::string_view rest = std::string_view(bytes).substr(start);
    const std::string_view text = Trim(rest);
    ASSERT_EQ(line.start, static_cast<int64_t>(start));
    ASSERT_EQ(line.hasText, !text.empty());
    if (line.hasText) {
      const int64_t first = static_cast<int64_t>(text.data() - bytes.data());
      ASSERT_EQ(line.first, first);
      ASSERT_EQ(line.last, first + static_cast<int64_t>(text.size()) - 1);
      ASSERT_EQ(static_cast<int64_t>(line.pairsToLast), CountSpacePairs(text));
      ASSERT_EQ(static_cast<int64_t>(line.semicolons), CountTerminators(rest));
    }
  }
}

}  // namespace
}  // namespace brindle
