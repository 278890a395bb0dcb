// Counting throughput in GB/s on text with the kernel tree's mix, for each
// instruction set the scan is built for that this processor has.
#include <benchmark/benchmark.h>

#include <string>

#include "counting/counting.h"
#include "kernel_mix.h"

namespace brindle {
namespace {

const std::string& Text() {
  static const std::string text = KernelMixText(64 << 20);
  return text;
}

void KernelMix(benchmark::State& state, ScanIsa isa) {
  const std::string& text = Text();
  UseScan(isa);
  for (auto _ : state) {
    Metrics record = Metrics::Create(false, std::string());
    LineCounter counter(record);
    for (size_t at = 0; at < text.size(); at += ReadBuffer::kSize) {
      counter.ReadBlock(text.data() + at, std::min(ReadBuffer::kSize, text.size() - at));
    }
    counter.Finish();
    benchmark::DoNotOptimize(record);
  }
  // Back to the fastest, which the other benchmarks measure.
  if (!UseScan(ScanIsa::Avx2)) UseScan(ScanIsa::Baseline);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.counters["GB/s"] = benchmark::Counter(static_cast<double>(text.size()) / 1e9,
                                              benchmark::Counter::kIsIterationInvariantRate);
}

const bool registered = [] {
  const struct {
    const char* name;
    ScanIsa isa;
  } kSets[] = {{"KernelMix/sse2", ScanIsa::Baseline}, {"KernelMix/avx2", ScanIsa::Avx2}};
  for (const auto& set : kSets) {
    if (!UseScan(set.isa)) continue;
    benchmark::RegisterBenchmark(set.name, KernelMix, set.isa)->Unit(benchmark::kMillisecond);
  }
  if (!UseScan(ScanIsa::Avx2)) UseScan(ScanIsa::Baseline);
  return true;
}();

}  // namespace
}  // namespace brindle
