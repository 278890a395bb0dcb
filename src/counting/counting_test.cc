#include "counting/counting.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/reference_counter.h"

namespace brindle {
namespace {

using Counts = reference::Counts;

Counts CountsOf(const Metrics& m) {
  return Counts{m.TotalLines,  m.CodeLines,  m.CommentLines, m.BlankLines,
                m.Terminators, m.TotalChars, m.CodeChars};
}

std::string Show(const Counts& c) {
  return std::to_string(c.TotalLines) + ", " + std::to_string(c.CodeLines) + ", " +
         std::to_string(c.CommentLines) + ", " + std::to_string(c.BlankLines) + ", " +
         std::to_string(c.Terminators) + ", " + std::to_string(c.TotalChars) + ", " +
         std::to_string(c.CodeChars);
}

// Counts `bytes` as one file, handed over in blocks of `block` bytes.
Counts CountBytes(std::string_view bytes, size_t block, bool* inBlockAfter = nullptr) {
  Metrics record = Metrics::Create(false, "f");
  LineCounter counter(record);
  for (size_t at = 0; at < bytes.size(); at += block) {
    counter.ReadBlock(bytes.data() + at, std::min(block, bytes.size() - at));
  }
  counter.Finish();
  if (inBlockAfter) *inBlockAfter = counter.InBlockComment;
  return CountsOf(record);
}

struct LineCase {
  const char* line;
  bool inBlockBefore;
  Counts expected;
  bool inBlockAfter;
};

// Increments in the order Total, Code, Comment, Blank, Terminators,
// TotalChars, CodeChars.
const LineCase kLineCases[] = {
    {"", false, {1, 0, 0, 1, 0, 0, 0}, false},
    {" \t  \t", false, {1, 0, 0, 1, 0, 0, 0}, false},
    {"}", false, {1, 0, 0, 1, 0, 1, 1}, false},
    {"    {", false, {1, 0, 0, 1, 0, 1, 1}, false},
    {"x;", false, {1, 1, 0, 0, 1, 2, 1}, false},
    {"int x = 0;", false, {1, 1, 0, 0, 1, 10, 9}, false},
    {"a  b;", false, {1, 1, 0, 0, 1, 5, 3}, false},
    {"a\t\tb;", false, {1, 1, 0, 0, 1, 5, 4}, false},
    {";;;", false, {1, 1, 0, 0, 3, 3, 2}, false},
    {"//", false, {1, 0, 0, 1, 0, 2, 0}, false},
    {"// c", false, {1, 0, 1, 0, 0, 4, 0}, false},
    {"a; // c", false, {1, 1, 1, 0, 1, 7, 1}, false},
    {"a; //", false, {1, 1, 0, 0, 1, 5, 1}, false},
    {"/*", false, {1, 0, 0, 0, 0, 2, 0}, true},
    {"*/", true, {1, 0, 0, 0, 0, 2, 0}, false},
    {"/* c */", false, {1, 0, 1, 0, 0, 7, 0}, false},
    {"/**/", false, {1, 0, 1, 0, 0, 4, 0}, false},
    {"/*/", false, {1, 0, 1, 0, 0, 3, 0}, false},
    {"/* c */ x;", false, {1, 1, 1, 0, 1, 10, 1}, false},
    {"x; /* c */", false, {1, 1, 1, 0, 1, 10, 1}, false},
    {"/* a */ /* b */", false, {1, 0, 2, 0, 0, 15, 0}, false},
    {"a /* b */ c", false, {1, 0, 1, 2, 0, 11, 2}, false},
    {"/* start", false, {1, 0, 1, 0, 0, 8, 0}, true},
    {"middle", true, {1, 0, 1, 0, 0, 6, 0}, true},
    {"end */", true, {1, 0, 1, 0, 0, 6, 0}, false},
    {"*/ x;", true, {1, 1, 0, 0, 1, 5, 1}, false},
    {"x /* y */", true, {1, 0, 2, 0, 0, 9, 0}, true},
    {"see // here", true, {1, 0, 1, 0, 0, 11, 0}, true},
    {"a; /* b", false, {1, 1, 1, 0, 1, 7, 1}, true},
    {"x; // see /* here", false, {1, 1, 2, 0, 1, 17, 1}, true},
    {"*//*", false, {1, 0, 0, 0, 0, 4, 0}, true},
    // A "*/" whose "/" begins a "/*" does not close: the "/*" is cut first.
    {"a*/*b", false, {1, 1, 1, 0, 0, 5, 1}, true},
    // Text around markers that are not markers.
    {"x = a / b;", false, {1, 1, 0, 0, 1, 10, 9}, false},
    {"p = *q;", false, {1, 1, 0, 0, 1, 7, 6}, false},
    {"s = \"//\"; t;", false, {1, 1, 1, 0, 0, 12, 4}, false},
    {"a//", false, {1, 0, 0, 1, 0, 3, 1}, false},
    {"///", false, {1, 0, 1, 0, 0, 3, 0}, false},
    {"//*/", false, {1, 0, 1, 1, 0, 4, 1}, false},
    {"a // b */ c", false, {1, 0, 1, 1, 0, 11, 1}, false},
};

TEST(CountLine, Table) {
  for (const LineCase& c : kLineCases) {
    Metrics record = Metrics::Create(false, "f");
    LineCounter counter(record);
    counter.InBlockComment = c.inBlockBefore;
    counter.CountLine(c.line);
    EXPECT_EQ(Show(CountsOf(record)), Show(c.expected)) << "line: " << c.line;
    EXPECT_EQ(counter.InBlockComment, c.inBlockAfter) << "line: " << c.line;
  }
}

TEST(CountLine, TableAgreesWithTheLiteralRules) {
  for (const LineCase& c : kLineCases) {
    reference::Counter model;
    model.InBlockComment = c.inBlockBefore;
    model.CountLine(reference::Trimmed(c.line));
    EXPECT_EQ(Show(model.counts), Show(c.expected)) << "line: " << c.line;
    EXPECT_EQ(model.InBlockComment, c.inBlockAfter) << "line: " << c.line;
  }
}

struct FileCase {
  const char* name;
  std::string bytes;
  Counts expected;
};

const FileCase kFileCases[] = {
    {"empty", "", {0, 0, 0, 0, 0, 0, 0}},
    {"CR LF only", "\r\n", {1, 0, 0, 1, 0, 0, 0}},
    {"CR only", "\r", {1, 0, 0, 1, 0, 0, 0}},
    {"LF LF", "\n\n", {2, 0, 0, 2, 0, 0, 0}},
    {"CR LF lines", "int a;\r\n\r\nb = 1; // one\r\n", {3, 2, 1, 1, 2, 19, 10}},
    {"LF lines", "int a;\n\nb = 1; // one\n", {3, 2, 1, 1, 2, 19, 10}},
    {"no final line end", "int a;\n\nb = 1; // one", {3, 2, 1, 1, 2, 19, 10}},
    {"CR as line end", "a;\rb;\rc;\r", {1, 1, 0, 0, 3, 6, 5}},
    // A carriage return inside a line is dropped, joining what it separated.
    {"CR inside a marker", "a /\r* b\n", {1, 0, 1, 1, 0, 6, 1}},
    {"CR between spaces", "a \r b;\n", {1, 1, 0, 0, 1, 5, 3}},
    {"NUL is blank", std::string("\0a;\0\n", 5), {1, 1, 0, 0, 1, 2, 1}},
    {"high bytes are text", "\xe4\xf6;\n", {1, 1, 0, 0, 1, 3, 2}},
    {"block comment over lines", "/* a\n b\n*/ x;\ny;\n", {4, 2, 2, 0, 2, 12, 2}},
};

TEST(CountFile, Table) {
  for (const FileCase& c : kFileCases) {
    EXPECT_EQ(Show(CountBytes(c.bytes, 1 << 20)), Show(c.expected)) << c.name;
    EXPECT_EQ(Show(reference::CountFile(c.bytes)), Show(c.expected)) << c.name;
  }
}

TEST(CountFile, EveryBlockSizeGivesTheSameCounts) {
  for (const FileCase& c : kFileCases) {
    for (size_t block = 1; block <= c.bytes.size() + 1; ++block) {
      EXPECT_EQ(Show(CountBytes(c.bytes, block)), Show(c.expected))
          << c.name << ", blocks of " << block;
    }
  }
}

TEST(CountFile, FileEndingInsideABlockCommentLeavesTheNextFileAlone) {
  bool inBlock = false;
  CountBytes("/* open\n", 64, &inBlock);
  EXPECT_TRUE(inBlock);
  // Each file gets a fresh counter, which starts outside any comment.
  EXPECT_EQ(Show(CountBytes("x;\n", 64)), Show(Counts{1, 1, 0, 0, 1, 2, 1}));
}

// The counts of `bytes` in blocks of `block` bytes and in one block are both
// those of the literal rules.
testing::AssertionResult AgreesWithTheLiteralRules(const std::string& bytes, size_t block) {
  std::string expected = Show(reference::CountFile(bytes));
  for (size_t size : {block, size_t{1} << 16}) {
    std::string got = Show(CountBytes(bytes, size));
    if (got != expected) {
      return testing::AssertionFailure() << "bytes: " << testing::PrintToString(bytes)
                                         << ", blocks of " << size << ": " << got
                                         << " instead of " << expected;
    }
  }
  return testing::AssertionSuccess();
}

// Random text made of the bytes that matter, compared with the literal
// rules, fed in random block sizes.
void CheckRandomText(uint32_t seed) {
  const char kAlphabet[] = {'/', '*', '/', '*', ' ', ' ', '\t', 'a', ';',
                            '\r', '\n', '\0', 'b', '/', '*', ' '};
  std::mt19937 rng(seed);
  for (int round = 0; round < 20000; ++round) {
    size_t length = rng() % 40;
    std::string bytes;
    for (size_t i = 0; i < length; ++i) bytes.push_back(kAlphabet[rng() % sizeof kAlphabet]);
    ASSERT_TRUE(AgreesWithTheLiteralRules(bytes, 1 + rng() % 8));
  }
}

TEST(CountFile, AgreesWithTheLiteralRulesOnRandomText) { CheckRandomText(12345); }

// Longer lines, mostly plain text with a marker or a carriage return now and
// then, so that lines and runs of spaces cross the 64-byte chunks of the
// fast path and the ends of blocks at every offset.
void CheckLongLinesOfText(uint32_t seed) {
  const char kAlphabet[] = {'a', 'b', ';', ' ', ' ', ' ', '\t', 'x', '(', ')', '=', '\xe9'};
  const char kRare[] = {'/', '*', '\r', '\0', '\n'};
  std::mt19937 rng(seed);
  for (int round = 0; round < 3000; ++round) {
    std::string bytes;
    size_t lines = 1 + rng() % 6;
    for (size_t line = 0; line < lines; ++line) {
      size_t length = rng() % 300;
      for (size_t i = 0; i < length; ++i) {
        bytes.push_back(rng() % 40 == 0 ? kRare[rng() % sizeof kRare]
                                        : kAlphabet[rng() % sizeof kAlphabet]);
      }
      if (rng() % 8 != 0) bytes.push_back('\n');
    }
    ASSERT_TRUE(AgreesWithTheLiteralRules(bytes, 1 + rng() % 200));
  }
}

// Many short lines, most without a marker, so that several lines end in
// one 64-byte chunk and are counted together, inside block comments too.
void CheckShortLines(uint32_t seed) {
  const char kAlphabet[] = {'a', ';', ' ', ' ', '\t', 'x', '\0', '\xe9', '}'};
  const char* const kMarked[] = {"/*", "*/", "// c", "/* c */", "a; /* b", "x\r;"};
  std::mt19937 rng(seed);
  for (int round = 0; round < 3000; ++round) {
    std::string bytes;
    size_t lines = 1 + rng() % 40;
    for (size_t line = 0; line < lines; ++line) {
      if (rng() % 10 == 0) {
        bytes += kMarked[rng() % (sizeof kMarked / sizeof kMarked[0])];
      } else {
        size_t length = rng() % 12;
        for (size_t i = 0; i < length; ++i) bytes.push_back(kAlphabet[rng() % sizeof kAlphabet]);
      }
      bytes.push_back('\n');
    }
    ASSERT_TRUE(AgreesWithTheLiteralRules(bytes, 1 + rng() % 200));
  }
}

TEST(CountFile, AgreesWithTheLiteralRulesOnShortLines) { CheckShortLines(2468); }

TEST(CountFile, AgreesWithTheLiteralRulesOnLongLinesOfText) { CheckLongLinesOfText(54321); }

// The line scan is built for more than one instruction set; each must give
// the same counts.
TEST(CountFile, EveryInstructionSetGivesTheSameCounts) {
  for (ScanIsa isa : {ScanIsa::Baseline, ScanIsa::Avx2}) {
    if (!UseScan(isa)) continue;
    CheckRandomText(static_cast<uint32_t>(isa) + 7);
    CheckLongLinesOfText(static_cast<uint32_t>(isa) + 99);
    CheckShortLines(static_cast<uint32_t>(isa) + 5);
    for (const FileCase& c : kFileCases) {
      EXPECT_EQ(Show(CountBytes(c.bytes, 1 << 20)), Show(c.expected)) << c.name;
    }
  }
  UseScan(ScanIsa::Avx2) || UseScan(ScanIsa::Baseline);
}

TEST(CountCodeChars, RunsOfSpacesCountOnceAndTheLastCharacterNever) {
  struct Case {
    const char* piece;
    int64_t expected;
  } cases[] = {
      {"", 0}, {"x", 0}, {"x;", 1}, {"int x = 0;", 9}, {"a  b;", 3}, {"a   b;", 3}, {"a\t\tb;", 4},
  };
  for (const Case& c : cases) EXPECT_EQ(CountCodeChars(c.piece), c.expected) << c.piece;
  EXPECT_EQ(CountTerminators("a;b;;"), 3);
  EXPECT_EQ(Trim(std::string_view("\0 \t x y\r\x1f", 9)), "x y");
}

// Lines with tens of thousands of markers: each must take time linear in
// its length. A quadratic classifier would take minutes here.
TEST(CountLine, LongLinesOfMarkers) {
  const size_t kRepeats = 200000;
  struct Case {
    const char* unit;
    Counts expected;
  } cases[] = {
      // Each "*/" cuts off a "x*/" comment piece; the first one is bare.
      {"*/x", {1, 0, kRepeats - 1, 1, 0, 3 * kRepeats, 1}},
      // "/*/" closes itself, and the "*" left over after it is a blank
      // piece of one character.
      {"/*", {1, 0, kRepeats / 2, kRepeats / 2, 0, 2 * kRepeats, kRepeats / 2}},
      {"// ", {1, 0, 1, 0, 0, 3 * kRepeats - 1, 0}},
  };
  for (const Case& c : cases) {
    std::string line;
    for (size_t i = 0; i < kRepeats; ++i) line += c.unit;
    for (size_t block : {size_t{1} << 20, size_t{4096}, size_t{7}}) {
      EXPECT_EQ(Show(CountBytes(line, block)), Show(c.expected))
          << c.unit << ", blocks of " << block;
    }
  }
}

}  // namespace
}  // namespace brindle
