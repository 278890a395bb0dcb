// The line scans: each counts the complete lines of a block of a file. The
// scalar scan finds each line end with memchr and hands every line to the
// line counter: the plain reference, and the scan wherever no other is built.
// The chunk scans count most lines 64 bytes at a time from byte masks, built
// once per instruction set; they hand a line to the line counter only when it
// holds a marker they do not decide themselves or a carriage return.
#ifndef BRINDLE_COUNTING_SCAN_H_
#define BRINDLE_COUNTING_SCAN_H_

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "counting/chunk_masks.h"
#include "metrics/counters.h"

namespace brindle {

// Every scan gives the same counts; they differ only in speed. The fastest
// one this build and processor have is used unless another is chosen.
enum class ScanKind { Scalar, Sse2, Avx2, Avx512, Neon };

// "scalar", "sse2", "avx2", "avx512", "neon": the names BRINDLE_SCAN takes.
const char* ScanName(ScanKind kind);
// The scan called `name`, available or not; nothing for a name no scan has.
std::optional<ScanKind> ScanNamed(std::string_view name);
// Whether this build has the scan and this processor can run it.
bool ScanAvailable(ScanKind kind);
// The available scans, slowest first.
std::vector<ScanKind> AvailableScans();
// Switches to `kind`; returns false, changing nothing, if it is unavailable.
bool UseScan(ScanKind kind);
// Switches to the scan called `name`; returns false, changing nothing, for a
// name that is not a scan's or for an unavailable scan.
bool UseScanNamed(std::string_view name);
ScanKind ActiveScan();

#if defined(__GNUC__)
#define BRINDLE_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define BRINDLE_ALWAYS_INLINE inline
#endif

// Where a scan puts its counts, and the line counter it hands lines to.
struct ScanTarget {
  Counters* record;
  void* context;
  // Counts one line, without its line feed, that lies wholly in the block
  // and starts inside a block comment if `inBlockComment`; returns whether
  // it ends inside one.
  bool (*countLine)(void* context, const unsigned char* line, size_t length, bool inBlockComment);
};

// Where a scan stopped: the start of the line its bytes leave unfinished, and
// whether the lines before it end inside a block comment.
struct ScanEnd {
  size_t unfinished;
  bool inBlockComment;
};

// A scan counts the complete lines of s[0, n), which starts at a line start
// inside a block comment if `inBlockComment`.
using ScanFunction = ScanEnd (*)(const unsigned char* s, size_t n, bool inBlockComment,
                                 const ScanTarget& target);

// The scan in use.
ScanFunction CurrentScan();

// For the tests: `scan` as the scan of `kind`, such as a build of it for a
// processor other than this one; `kind` must be available here.
void UseScanFunction(ScanKind kind, ScanFunction scan);

ScanEnd ScanLinesScalar(const unsigned char* s, size_t n, bool inBlockComment,
                        const ScanTarget& target);
#if defined(BRINDLE_HAVE_SSE2_CHUNKS)
// The sse2 scan, with POPCNT where the processor has it; ScanLinesSse2 is the
// one for processors without it.
ScanEnd ScanLinesSse2(const unsigned char* s, size_t n, bool inBlockComment,
                      const ScanTarget& target);
ScanEnd ScanLinesSse2Popcnt(const unsigned char* s, size_t n, bool inBlockComment,
                            const ScanTarget& target);
#endif
#if defined(BRINDLE_HAVE_AVX2_CHUNKS)
ScanEnd ScanLinesAvx2(const unsigned char* s, size_t n, bool inBlockComment,
                      const ScanTarget& target);
#endif
#if defined(BRINDLE_HAVE_AVX512_CHUNKS)
ScanEnd ScanLinesAvx512(const unsigned char* s, size_t n, bool inBlockComment,
                        const ScanTarget& target);
#endif
#if defined(BRINDLE_HAVE_NEON_CHUNKS)
ScanEnd ScanLinesNeon(const unsigned char* s, size_t n, bool inBlockComment,
                      const ScanTarget& target);
#endif

}  // namespace brindle

#endif  // BRINDLE_COUNTING_SCAN_H_
