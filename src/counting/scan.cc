/*
 * Chooses which line scan the program runs and supplies the byte-at-a-time fallback. A request by
 * kind or by name is resolved to a function, or to null when the build or the processor lacks it,
 * and the result is kept in one process-wide slot that callers read back. The slot fills itself on
 * first use, so no setup call is needed before asking for the current scan.
 */
#include "counting/scan.h"

#include <cstring>

namespace brindle {

// For "ab\ncd" the line counter gets "ab", start moves to 3, the next search finds nothing, and 3
// is returned as the unfinished line. When the block ends in a line feed, start reaches n and the
// last search covers zero bytes. Each line's returned comment state feeds the next, so lines must
// be counted in order.
ScanEnd ScanLinesScalar(const unsigned char* s, size_t n, bool inBlockComment,
                        const ScanTarget& target) {
  size_t start = 0;
  while (const void* lf = std::memchr(s + start, '\n', n - start)) {
    const size_t end = static_cast<size_t>(static_cast<const unsigned char*>(lf) - s);
    inBlockComment = target.countLine(target.context, s + start, end - start, inBlockComment);
    start = end + 1;
  }
  return ScanEnd{start, inBlockComment};
}

namespace {

#if defined(BRINDLE_HAVE_SSE2_CHUNKS)
bool ProcessorHasPopcnt() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("popcnt");
}
#endif

#if defined(BRINDLE_HAVE_AVX2_CHUNKS)
// All three features are tested because the scan is compiled for all three; AVX2 alone would not
// rule out an illegal instruction.
bool ProcessorHasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt") &&
         __builtin_cpu_supports("bmi");
}
#endif

#if defined(BRINDLE_HAVE_AVX512_CHUNKS)
bool ProcessorHasAvx512() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("bmi");
}
#endif

// The scan of `kind`, or null when it is unavailable.
ScanFunction ScanFor(ScanKind kind) {
  switch (kind) {
    case ScanKind::Scalar:
      return ScanLinesScalar;
    case ScanKind::Sse2:
#if defined(BRINDLE_HAVE_SSE2_CHUNKS)
      // Both builds share one kind, so the active kind does not tell which of them runs.
      return ProcessorHasPopcnt() ? ScanLinesSse2Popcnt : ScanLinesSse2;
#else
      return nullptr;
#endif
    case ScanKind::Avx2:
#if defined(BRINDLE_HAVE_AVX2_CHUNKS)
      return ProcessorHasAvx2() ? ScanLinesAvx2 : nullptr;
#else
      return nullptr;
#endif
    case ScanKind::Avx512:
#if defined(BRINDLE_HAVE_AVX512_CHUNKS)
      return ProcessorHasAvx512() ? ScanLinesAvx512 : nullptr;
#else
      return nullptr;
#endif
    case ScanKind::Neon:
#if defined(BRINDLE_HAVE_NEON_CHUNKS)
      return ScanLinesNeon;
#else
      return nullptr;
#endif
  }
  return nullptr;
}

// Slowest first, as measured; the last available one is the default. The
// AVX-512 scan classifies a chunk in a fifth of the AVX2 scan's instructions
// but ran no faster side by side (bench/README.md), so it comes before it.
constexpr ScanKind kScans[] = {ScanKind::Scalar, ScanKind::Sse2, ScanKind::Avx512, ScanKind::Avx2,
                               ScanKind::Neon};

struct Active {
  ScanKind kind;
  ScanFunction scan;
};

// The language guards only the first initialisation against concurrent callers. Later switches are
// plain writes through the returned reference, so they must not overlap with reads on other
// threads.
Active& Current() {
  static Active active = [] {
    Active fastest{ScanKind::Scalar, ScanLinesScalar};
    for (ScanKind kind : kScans) {
      // Each available entry replaces the one before: with Sse2, Avx512 and Avx2 all present, Avx2
      // stays.
      if (ScanFunction scan = ScanFor(kind)) fastest = Active{kind, scan};
    }
    return fastest;
  }();
  return active;
}

}  // namespace

const char* ScanName(ScanKind kind) {
  switch (kind) {
    case ScanKind::Scalar:
      return "scalar";
    case ScanKind::Sse2:
      return "sse2";
    case ScanKind::Avx2:
      return "avx2";
    case ScanKind::Avx512:
      return "avx512";
    case ScanKind::Neon:
      return "neon";
  }
  return "?";
}

bool ScanAvailable(ScanKind kind) { return ScanFor(kind) != nullptr; }

std::vector<ScanKind> AvailableScans() {
  std::vector<ScanKind> scans;
  for (ScanKind kind : kScans) {
    if (ScanAvailable(kind)) scans.push_back(kind);
  }
  return scans;
}

bool UseScan(ScanKind kind) {
  ScanFunction scan = ScanFor(kind);
  if (scan) Current() = Active{kind, scan};
  return scan != nullptr;
}

std::optional<ScanKind> ScanNamed(std::string_view name) {
  for (ScanKind kind : kScans) {
    // The match is exact, so "AVX2" finds nothing.
    if (name == ScanName(kind)) return kind;
  }
  return std::nullopt;
}

bool UseScanNamed(std::string_view name) {
  const std::optional<ScanKind> kind = ScanNamed(name);
  return kind && UseScan(*kind);
}

ScanKind ActiveScan() { return Current().kind; }

ScanFunction CurrentScan() { return Current().scan; }

// Stores the pair without asking ScanFor, unlike UseScan, so the caller answers for the function
// being runnable.
void UseScanFunction(ScanKind kind, ScanFunction scan) { Current() = Active{kind, scan}; }

}  // namespace brindle
