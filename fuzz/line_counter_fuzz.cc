// Any bytes as a source file: the line counter must not crash, must give the
// same counts with every line scan and however the file is cut into blocks,
// must agree with the line rules on what they define simply (lines and their
// trimmed lengths), with the scalar scan on inputs of every size and with the
// literal model on short ones, and must take time linear in the input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "counting/counting.h"
#include "counting/scan.h"
#include "support/reference_counter.h"

namespace {

using brindle::Counters;
using brindle::LineCounter;
using brindle::ScanKind;

struct Result {
  Counters counts;
  bool inBlockComment = false;
  bool operator==(const Result& o) const {
    return counts == o.counts && inBlockComment == o.inBlockComment;
  }
};

// Counts `bytes` handed over in blocks whose sizes `next` gives.
template <typename Sizes>
Result Count(std::string_view bytes, Sizes next) {
  Counters record;
  LineCounter counter(record);
  size_t at = 0;
  while (at < bytes.size()) {
    size_t n = std::min(next(at), bytes.size() - at);
    counter.ReadBlock(bytes.data() + at, n);
    at += n;
  }
  counter.Finish();
  return Result{record, counter.InBlockComment()};
}

std::string Show(const Result& r) {
  return brindle::Show(r.counts) + " block=" + (r.inBlockComment ? "1" : "0");
}

[[noreturn]] void Fail(const char* what, ScanKind scan, const Result& a, const Result& b) {
  std::fprintf(stderr, "%s (%s scan)\n  got:      %s\n  expected: %s\n", what,
               brindle::ScanName(scan), Show(a).c_str(), Show(b).c_str());
  std::abort();
}

// The scans the machine has, and the inputs checked with each, printed at
// exit so a run shows that every one was exercised.
const std::vector<ScanKind> scans = brindle::AvailableScans();
std::vector<long long> checked(scans.size());

void PrintChecked() {
  std::fprintf(stderr, "line_counter_fuzz: inputs checked per scan:");
  for (size_t i = 0; i < scans.size(); ++i) {
    std::fprintf(stderr, " %s %lld", brindle::ScanName(scans[i]), checked[i]);
  }
  std::fprintf(stderr, "\n");
}

void Check(bool ok, const char* what, const Result& r) {
  if (!ok) Fail(what, brindle::ActiveScan(), r, r);
}

// What the line rules say without classifying: a line ends at each line
// feed, a last line without one still counts, carriage returns are dropped,
// and a line's characters are those left after trimming bytes up to 32.
void LinesAndChars(std::string_view bytes, int64_t& lines, int64_t& chars) {
  lines = chars = 0;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find('\n', at);
    if (end == std::string_view::npos) end = bytes.size();
    std::string line;
    for (size_t i = at; i < end; ++i) {
      if (bytes[i] != '\r') line.push_back(bytes[i]);
    }
    lines += 1;
    chars += static_cast<int64_t>(brindle::reference::Trimmed(line).size());
    at = end + 1;
  }
}

// Time for the input repeated up to about `size` bytes, in seconds.
double SecondsFor(std::string_view unit, size_t size) {
  std::string big;
  big.reserve(size + unit.size());
  while (big.size() < size) big.append(unit);
  // Processor time, not the clock's: on a busy machine the clock also counts
  // the time other programs had the processor.
  std::clock_t start = std::clock();
  Count(big, [](size_t) { return size_t{1} << 16; });
  return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::atexit(PrintChecked);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);

  // Every line scan the machine has, the scalar one first and the fastest
  // last so that it stays in use; each must give the scalar scan's counts,
  // in any blocks.
  Result whole;
  for (size_t i = 0; i < scans.size(); ++i) {
    const ScanKind scan = scans[i];
    brindle::UseScan(scan);
    const Result one = Count(bytes, [&](size_t) { return bytes.size(); });
    const Result single = Count(bytes, [](size_t) { return size_t{1}; });
    // Block sizes taken from the input itself, so the fuzzer steers the cuts.
    const Result cut = Count(bytes, [&](size_t at) {
      return size_t{1} + static_cast<unsigned char>(bytes[(at * 7 + 3) % bytes.size()]) % 13;
    });
    // One cut anywhere, so a block boundary falls inside the counter's
    // larger strides too.
    const size_t at = bytes.empty() ? 0 : (static_cast<size_t>(data[0]) * 251 + size) % size;
    const Result halves =
        Count(bytes, [&](size_t from) { return from == 0 && at > 0 ? at : size; });
    if (scan != ScanKind::Scalar && !(one == whole)) {
      Fail("differs from the scalar scan", scan, one, whole);
    }
    if (!(single == one)) Fail("blocks of one byte differ from one block", scan, single, one);
    if (!(cut == one)) Fail("blocks cut by the input differ from one block", scan, cut, one);
    if (!(halves == one)) Fail("two blocks differ from one block", scan, halves, one);
    whole = one;
    checked[i] += 1;
  }

#if defined(BRINDLE_HAVE_SSE2_CHUNKS)
  // The sse2 scan of a processor without POPCNT, which this one may not be.
  {
    const ScanKind fastest = brindle::ActiveScan();
    brindle::UseScanFunction(ScanKind::Sse2, brindle::ScanLinesSse2);
    const Result plain = Count(bytes, [&](size_t) { return bytes.size(); });
    brindle::UseScan(fastest);
    if (!(plain == whole)) Fail("differs from the scalar scan", ScanKind::Sse2, plain, whole);
  }
#endif

  const Counters& c = whole.counts;
  int64_t lines = 0;
  int64_t chars = 0;
  LinesAndChars(bytes, lines, chars);
  Check(c.TotalLines == lines, "TotalLines is not the number of lines", whole);
  Check(c.TotalChars == chars, "TotalChars is not the sum of trimmed line lengths", whole);
  int64_t semicolons = 0;
  for (char b : bytes) semicolons += b == ';';
  Check(c.CodeLines >= 0 && c.CommentLines >= 0 && c.BlankLines >= 0 && c.CodeChars >= 0,
        "a negative counter", whole);
  Check(c.Terminators <= semicolons, "more terminators than semicolons", whole);
  Check(c.CodeChars <= c.TotalChars, "more code characters than characters", whole);
  // Code pieces are disjoint and at least two characters long.
  Check(2 * c.CodeLines <= c.TotalChars, "more code pieces than the text holds", whole);

  // The literal model rescans every piece; short inputs only.
  if (size <= 1024) {
    brindle::reference::Counter model;
    model.CountFile(bytes);
    Result expected{model.counts, model.InBlockComment};
    if (!(whole == expected)) {
      Fail("differs from the literal rules", brindle::ActiveScan(), whole, expected);
    }
  }

  // Linear time: the input repeated to 256 KB takes a few milliseconds even
  // under the sanitizers; a classifier that rescans pieces would take many
  // seconds. Only for one input size in 64, to keep the run fast.
  if (size > 0 && size % 64 == 0) {
    double seconds = SecondsFor(bytes, size_t{256} << 10);
    if (seconds > 0.5) {
      std::fprintf(stderr, "256 KB took %.2f s\n", seconds);
      std::abort();
    }
  }
  return 0;
}
