// Counting throughput in MB/s: in memory, from a file, and on lines made of
// markers only; in GB/s for each line scan on text with the kernel's mix.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "counting/counting.h"
#include "counting/scan.h"
#include "support/kernel_mix.h"
#include "support/open_source.h"
#include "support/perf_fixtures.h"

namespace brindle {
namespace {

using namespace perf;

// Counts `text` as one file, handed over in read-buffer sized blocks.
void CountText(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    Metrics record = Metrics::Create(false, std::string());
    LineCounter counter(record);
    for (size_t at = 0; at < text.size(); at += ReadBuffer::kSize) {
      counter.ReadBlock(text.data() + at, std::min(ReadBuffer::kSize, text.size() - at));
    }
    counter.Finish();
    benchmark::DoNotOptimize(record);
  }
  ReportBytes(state, text.size());
}

void CLikeBuffer(benchmark::State& state) {
  static const std::string text = CLikeText(16 << 20);
  CountText(state, text);
}
BENCHMARK(CLikeBuffer)->Unit(benchmark::kMillisecond);

// The same text through each scan this build and processor have.
void KernelMix(benchmark::State& state, ScanKind kind) {
  static const std::string text = KernelMixText(64 << 20);
  const ScanKind fastest = ActiveScan();
  UseScan(kind);
  CountText(state, text);
  UseScan(fastest);
  state.counters["GB/s"] = benchmark::Counter(static_cast<double>(text.size()) / 1e9,
                                              benchmark::Counter::kIsIterationInvariantRate);
}

const bool kKernelMixRegistered = [] {
  for (ScanKind kind : AvailableScans()) {
    benchmark::RegisterBenchmark((std::string("KernelMix/") + ScanName(kind)).c_str(), KernelMix,
                                 kind)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

std::string Repeated(const std::string& unit, size_t size) {
  std::string text;
  text.reserve(size + unit.size());
  while (text.size() < size) text += unit;
  text.resize(size - size % unit.size());
  return text;
}

void StarSlashLine(benchmark::State& state) {
  static const std::string text = Repeated("*/x", 50'000'000);
  CountText(state, text);
}
BENCHMARK(StarSlashLine)->Unit(benchmark::kMillisecond);

void SlashStarLine(benchmark::State& state) {
  static const std::string text = Repeated("/*", 50'000'000);
  CountText(state, text);
}
BENCHMARK(SlashStarLine)->Unit(benchmark::kMillisecond);

// One 100 MB file through CountFile: the reads from the page cache included.
void CodeFile(benchmark::State& state) {
  constexpr size_t kSize = 100'000'000;
  static const std::string path = [] {
    fs::path file = ScratchDir().path() / "big.c";
    WriteFile(file, CLikeText(kSize, 2));
    return file.string();
  }();
  ReadBuffer buffer;
  for (auto _ : state) {
    Metrics module = Metrics::Create(false, "big");
    SourceFile file;
    OpenSource(file, path);
    CountFile(file, module, buffer);
    benchmark::DoNotOptimize(module);
  }
  ReportBytes(state, kSize);
}
BENCHMARK(CodeFile)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brindle

BENCHMARK_MAIN();
