#include "counting/counting.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "counting/scan.h"
#include "support/counts.h"
#include "support/open_source.h"
#include "support/reference_counter.h"
#include "support/temp_tree.h"

namespace brindle {

void PrintTo(ScanKind kind, std::ostream* out) { *out << ScanName(kind); }

namespace {

// Counts `bytes` as one file, handed over in blocks of `block` bytes,
// starting inside a block comment if `inBlockBefore`.
Counters CountBytes(std::string_view bytes, size_t block, bool inBlockBefore = false,
                    bool* inBlockAfter = nullptr) {
  Counters record;
  LineCounter counter(record, inBlockBefore);
  for (size_t at = 0; at < bytes.size(); at += block) {
    counter.ReadBlock(bytes.data() + at, std::min(block, bytes.size() - at));
  }
  counter.Finish();
  if (inBlockAfter) *inBlockAfter = counter.InBlockComment();
  return record;
}

struct LineCase {
  const char* line;
  bool inBlockBefore;
  Counters expected;
  bool inBlockAfter;
};

const LineCase kLineCases[] = {
    {"", false, test::Counts("total 1 blank 1"), false},
    {" \t  \t", false, test::Counts("total 1 blank 1"), false},
    {"}", false, test::Counts("total 1 blank 1 chars 1 codechars 1"), false},
    {"    {", false, test::Counts("total 1 blank 1 chars 1 codechars 1"), false},
    {"x;", false, test::Counts("total 1 code 1 term 1 chars 2 codechars 1"), false},
    {"int x = 0;", false, test::Counts("total 1 code 1 term 1 chars 10 codechars 9"), false},
    {"a  b;", false, test::Counts("total 1 code 1 term 1 chars 5 codechars 3"), false},
    {"a\t\tb;", false, test::Counts("total 1 code 1 term 1 chars 5 codechars 4"), false},
    {";;;", false, test::Counts("total 1 code 1 term 3 chars 3 codechars 2"), false},
    {"//", false, test::Counts("total 1 blank 1 chars 2"), false},
    {"// c", false, test::Counts("total 1 comment 1 chars 4"), false},
    {"a; // c", false, test::Counts("total 1 code 1 comment 1 term 1 chars 7 codechars 1"), false},
    {"a; //", false, test::Counts("total 1 code 1 term 1 chars 5 codechars 1"), false},
    {"/*", false, test::Counts("total 1 chars 2"), true},
    {"*/", true, test::Counts("total 1 chars 2"), false},
    {"/* c */", false, test::Counts("total 1 comment 1 chars 7"), false},
    {"/**/", false, test::Counts("total 1 comment 1 chars 4"), false},
    {"/*/", false, test::Counts("total 1 comment 1 chars 3"), false},
    {"/* c */ x;", false, test::Counts("total 1 code 1 comment 1 term 1 chars 10 codechars 1"),
     false},
    {"x; /* c */", false, test::Counts("total 1 code 1 comment 1 term 1 chars 10 codechars 1"),
     false},
    {"/* a */ /* b */", false, test::Counts("total 1 comment 2 chars 15"), false},
    {"a /* b */ c", false, test::Counts("total 1 comment 1 blank 2 chars 11 codechars 2"), false},
    {"/* start", false, test::Counts("total 1 comment 1 chars 8"), true},
    {"middle", true, test::Counts("total 1 comment 1 chars 6"), true},
    {"end */", true, test::Counts("total 1 comment 1 chars 6"), false},
    {"*/ x;", true, test::Counts("total 1 code 1 term 1 chars 5 codechars 1"), false},
    {"x /* y */", true, test::Counts("total 1 comment 2 chars 9"), true},
    {"see // here", true, test::Counts("total 1 comment 1 chars 11"), true},
    {"a; /* b", false, test::Counts("total 1 code 1 comment 1 term 1 chars 7 codechars 1"), true},
    {"x; // see /* here", false,
     test::Counts("total 1 code 1 comment 2 term 1 chars 17 codechars 1"), true},
    {"*//*", false, test::Counts("total 1 chars 4"), true},
    // A "*/" whose "/" begins a "/*" does not close: the "/*" is cut first.
    {"a*/*b", false, test::Counts("total 1 code 1 comment 1 chars 5 codechars 1"), true},
    // The same "/*" closed on its line: the chunk scan decides it from its
    // shape, text before the "/*" and all.
    {"a*/* b */", false, test::Counts("total 1 code 1 comment 1 chars 9 codechars 1"), false},
    {"a*/* b */", true, test::Counts("total 1 comment 2 chars 9"), true},
    // Text around markers that are not markers.
    {"x = a / b;", false, test::Counts("total 1 code 1 term 1 chars 10 codechars 9"), false},
    {"p = *q;", false, test::Counts("total 1 code 1 term 1 chars 7 codechars 6"), false},
    {"s = \"//\"; t;", false, test::Counts("total 1 code 1 comment 1 chars 12 codechars 4"), false},
    {"a//", false, test::Counts("total 1 blank 1 chars 3 codechars 1"), false},
    {"///", false, test::Counts("total 1 comment 1 chars 3"), false},
    {"//*/", false, test::Counts("total 1 comment 1 blank 1 chars 4 codechars 1"), false},
    {"a // b */ c", false, test::Counts("total 1 comment 1 blank 1 chars 11 codechars 1"), false},
};

struct FileCase {
  const char* name;
  std::string bytes;
  Counters expected;
};

const FileCase kFileCases[] = {
    {"empty", "", Counters{}},
    {"CR LF only", "\r\n", test::Counts("total 1 blank 1")},
    {"CR only", "\r", test::Counts("total 1 blank 1")},
    {"LF LF", "\n\n", test::Counts("total 2 blank 2")},
    {"CR LF lines", "int a;\r\n\r\nb = 1; // one\r\n",
     test::Counts("total 3 code 2 comment 1 blank 1 term 2 chars 19 codechars 10")},
    {"LF lines", "int a;\n\nb = 1; // one\n",
     test::Counts("total 3 code 2 comment 1 blank 1 term 2 chars 19 codechars 10")},
    {"no final line end", "int a;\n\nb = 1; // one",
     test::Counts("total 3 code 2 comment 1 blank 1 term 2 chars 19 codechars 10")},
    {"CR as line end", "a;\rb;\rc;\r", test::Counts("total 1 code 1 term 3 chars 6 codechars 5")},
    // A carriage return inside a line is dropped, joining what it separated.
    {"CR inside a marker", "a /\r* b\n",
     test::Counts("total 1 comment 1 blank 1 chars 6 codechars 1")},
    {"CR between spaces", "a \r b;\n", test::Counts("total 1 code 1 term 1 chars 5 codechars 3")},
    {"NUL is blank", std::string("\0a;\0\n", 5),
     test::Counts("total 1 code 1 term 1 chars 2 codechars 1")},
    {"high bytes are text", "\xe4\xf6;\n",
     test::Counts("total 1 code 1 term 1 chars 3 codechars 2")},
    {"block comment over lines", "/* a\n b\n*/ x;\ny;\n",
     test::Counts("total 4 code 2 comment 2 term 2 chars 12 codechars 2")},
};

TEST(CountLine, TableAgreesWithTheLiteralRules) {
  for (const LineCase& c : kLineCases) {
    reference::Counter model;
    model.InBlockComment = c.inBlockBefore;
    model.CountLine(reference::Trimmed(c.line));
    EXPECT_EQ(model.counts, c.expected) << "line: " << c.line;
    EXPECT_EQ(model.InBlockComment, c.inBlockAfter) << "line: " << c.line;
  }
}

TEST(CountFile, TableAgreesWithTheLiteralRules) {
  for (const FileCase& c : kFileCases) {
    EXPECT_EQ(reference::CountFile(c.bytes), c.expected) << c.name;
  }
}

// Each test below runs once for every line scan the build has, on this
// processor; a scan it lacks is skipped.
class EveryScan : public testing::TestWithParam<ScanKind> {
 protected:
  void SetUp() override {
    if (!UseScan(GetParam())) GTEST_SKIP() << ScanName(GetParam()) << " is not available here";
  }
  void TearDown() override { UseScan(AvailableScans().back()); }
};

INSTANTIATE_TEST_SUITE_P(, EveryScan,
                         testing::Values(ScanKind::Scalar, ScanKind::Sse2, ScanKind::Avx2,
                                         ScanKind::Avx512, ScanKind::Neon),
                         [](const testing::TestParamInfo<ScanKind>& info) {
                           return std::string(ScanName(info.param));
                         });

TEST_P(EveryScan, LineTable) {
  for (const LineCase& c : kLineCases) {
    for (size_t block : {size_t{1}, size_t{3}, size_t{1} << 16}) {
      bool inBlockAfter = false;
      EXPECT_EQ(CountBytes(std::string(c.line) + "\n", block, c.inBlockBefore, &inBlockAfter),
                c.expected)
          << "line: " << c.line << ", blocks of " << block;
      EXPECT_EQ(inBlockAfter, c.inBlockAfter) << "line: " << c.line;
    }
  }
}

TEST_P(EveryScan, FileTableInEveryBlockSize) {
  for (const FileCase& c : kFileCases) {
    EXPECT_EQ(CountBytes(c.bytes, 1 << 20), c.expected) << c.name;
    for (size_t block = 1; block <= c.bytes.size() + 1; ++block) {
      EXPECT_EQ(CountBytes(c.bytes, block), c.expected) << c.name << ", blocks of " << block;
    }
  }
}

// The counts of `bytes` agree with the literal rules in blocks of each size,
// so that block ends fall inside lines, runs of spaces, markers and chunks.
testing::AssertionResult AgreesWithTheLiteralRules(const std::string& bytes,
                                                   const std::vector<size_t>& blocks) {
  const Counters expected = reference::CountFile(bytes);
  for (size_t block : blocks) {
    const Counters got = CountBytes(bytes, block);
    if (got != expected) {
      return testing::AssertionFailure()
             << "bytes: " << testing::PrintToString(bytes) << ", blocks of " << block << ": "
             << Show(got) << " instead of " << Show(expected);
    }
  }
  return testing::AssertionSuccess();
}

// Short random text made of the bytes that matter.
std::string ShortText(std::mt19937& rng) {
  const char kAlphabet[] = {'/', '*',  '/',  '*',  ' ', ' ', '\t', 'a',
                            ';', '\r', '\n', '\0', 'b', '/', '*',  ' '};
  std::string bytes;
  for (size_t length = rng() % 40; length > 0; --length) {
    bytes.push_back(kAlphabet[rng() % sizeof kAlphabet]);
  }
  return bytes;
}

// Longer lines, mostly plain text with a marker or a carriage return now and
// then, so that lines and runs of spaces cross the 64-byte chunks.
std::string LongLines(std::mt19937& rng) {
  const char kAlphabet[] = {'a', 'b', ';', ' ', ' ', ' ', '\t', 'x', '(', ')', '=', '\xe9'};
  const char kRare[] = {'/', '*', '\r', '\0', '\n'};
  std::string bytes;
  for (size_t lines = 1 + rng() % 6; lines > 0; --lines) {
    for (size_t length = rng() % 300; length > 0; --length) {
      bytes.push_back(rng() % 40 == 0 ? kRare[rng() % sizeof kRare]
                                      : kAlphabet[rng() % sizeof kAlphabet]);
    }
    if (rng() % 8 != 0) bytes.push_back('\n');
  }
  return bytes;
}

// Many short lines, most without a marker, so that several lines end in one
// 64-byte chunk and are counted together, inside block comments too.
std::string ShortLines(std::mt19937& rng) {
  const char kAlphabet[] = {'a', ';', ' ', ' ', '\t', 'x', '\0', '\xe9', '}'};
  const char* const kMarked[] = {"/*", "*/", "// c", "/* c */", "a; /* b", "x\r;"};
  std::string bytes;
  for (size_t lines = 1 + rng() % 40; lines > 0; --lines) {
    if (rng() % 10 == 0) {
      bytes += kMarked[rng() % (sizeof kMarked / sizeof kMarked[0])];
    } else {
      for (size_t length = rng() % 12; length > 0; --length) {
        bytes.push_back(kAlphabet[rng() % sizeof kAlphabet]);
      }
    }
    bytes.push_back('\n');
  }
  return bytes;
}

// Lines of any byte values, half of them 128-255, the rest the bytes that
// matter: a byte class that depends on the sign of plain char (signed on
// x86-64, unsigned on aarch64) shows here, at line ends and beside markers.
std::string AnyBytes(std::mt19937& rng) {
  const char kAlphabet[] = {'/', '*', ' ', ' ', '\t', ';', '\r', '\n', '\0', 'a'};
  std::string bytes;
  for (size_t length = rng() % 200; length > 0; --length) {
    bytes.push_back(rng() % 2 ? static_cast<char>(128 + rng() % 128)
                              : kAlphabet[rng() % sizeof kAlphabet]);
  }
  return bytes;
}

// Random text of each kind against the literal rules, with the scan in use.
void ExpectRandomTextAgrees() {
  struct Kind {
    const char* name;
    std::string (*make)(std::mt19937&);
    int rounds;
  } kinds[] = {
      {"short text", ShortText, 20000},
      {"long lines", LongLines, 3000},
      {"short lines", ShortLines, 3000},
      {"any bytes", AnyBytes, 3000},
  };
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    std::mt19937 rng(12345);
    for (int round = 0; round < kind.rounds; ++round) {
      const std::string bytes = kind.make(rng);
      const size_t cut = 1 + rng() % 200;
      ASSERT_TRUE(AgreesWithTheLiteralRules(bytes, {1, 1 + cut % 8, cut, 63, 64, 65, 1 << 16}));
    }
  }
}

TEST_P(EveryScan, AgreesWithTheLiteralRulesOnRandomText) { ExpectRandomTextAgrees(); }

#if defined(BRINDLE_HAVE_SSE2_CHUNKS)
// The sse2 scan of a processor without POPCNT, which this one may not be.
TEST(Sse2WithoutPopcnt, AgreesWithTheLiteralRulesOnRandomText) {
  const ScanKind before = ActiveScan();
  UseScanFunction(ScanKind::Sse2, ScanLinesSse2);
  ExpectRandomTextAgrees();
  UseScan(before);
}
#endif

// Lines with tens of thousands of markers: each must take time linear in
// its length. A quadratic classifier would take minutes here.
TEST_P(EveryScan, LongLinesOfMarkersTakeLinearTime) {
  const size_t kRepeats = 200000;
  struct Case {
    const char* unit;
    Counters expected;
  } cases[] = {
      // Each "*/" cuts off a "x*/" comment piece; the first one is bare.
      {"*/x", test::Counts("total 1 comment " + std::to_string(kRepeats - 1) + " blank 1 chars " +
                           std::to_string(3 * kRepeats) + " codechars 1")},
      // "/*/" closes itself, and the "*" left over after it is a blank
      // piece of one character.
      {"/*", test::Counts("total 1 comment " + std::to_string(kRepeats / 2) + " blank " +
                          std::to_string(kRepeats / 2) + " chars " + std::to_string(2 * kRepeats) +
                          " codechars " + std::to_string(kRepeats / 2))},
      {"// ", test::Counts("total 1 comment 1 chars " + std::to_string(3 * kRepeats - 1))},
  };
  for (const Case& c : cases) {
    std::string line;
    for (size_t i = 0; i < kRepeats; ++i) line += c.unit;
    for (size_t block : {size_t{1} << 20, size_t{4096}, size_t{7}}) {
      EXPECT_EQ(CountBytes(line, block), c.expected) << c.unit << ", blocks of " << block;
    }
  }
}

TEST(CountFile, ABlockCommentLeftOpenDoesNotCarryIntoTheNextFile) {
  test::TempTree tree;
  tree.Write("open.c", "/* open\n");
  tree.Write("open.h", "x;\n");
  const std::string opens = tree.At("open.c");
  const std::string code = tree.At("open.h");
  // Both files of one module, counted one after the other.
  Metrics module = Metrics::Create(false, "brindle_counting_open");
  ReadBuffer buffer;
  for (const std::string& path : {opens, code}) {
    SourceFile file;
    OpenSource(file, path);
    CountFile(file, module, buffer);
  }
  // The second file's line is code, not comment.
  EXPECT_EQ(static_cast<const Counters&>(module),
            (test::Counts("total 2 code 1 comment 1 term 1 chars 9 codechars 1")));
  EXPECT_EQ(module.Members, 2);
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

TEST(UseScanNamed, TakesTheNamesOfTheAvailableScansOnly) {
  const ScanKind before = ActiveScan();
  for (ScanKind kind :
       {ScanKind::Scalar, ScanKind::Sse2, ScanKind::Avx2, ScanKind::Avx512, ScanKind::Neon}) {
    EXPECT_EQ(UseScanNamed(ScanName(kind)), ScanAvailable(kind)) << ScanName(kind);
    if (ScanAvailable(kind)) {
      EXPECT_EQ(ActiveScan(), kind);
    }
  }
  UseScan(before);
  for (const char* name : {"", "AVX2", "avx", "NEON", "scalar "}) {
    EXPECT_FALSE(UseScanNamed(name)) << name;
    EXPECT_EQ(ActiveScan(), before) << name;
  }
  // The fastest scan the build and processor have is the one in use.
  EXPECT_EQ(AvailableScans().back(), before);
}

}  // namespace
}  // namespace brindle
