// Counting throughput in MB/s: in memory, from a file, and on lines made of
// markers only; in GB/s for each line scan on text with the kernel's mix.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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
  static const std::string text = CLikeText(Sized(16 << 20));
  CountText(state, text);
}
BENCHMARK(CLikeBuffer)->Unit(benchmark::kMillisecond);

// The same text through each scan this build and processor have.
void KernelMix(benchmark::State& state, ScanKind kind) {
  static const std::string text = KernelMixText(Sized(64 << 20));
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

// The files named in BRINDLE_BENCH_FILES (a list of paths, each ended by a
// NUL, as bench/kernel.sh writes files0, relative to the list's folder), held
// in memory and counted each through the read buffer the program uses: copied
// in 64 KiB blocks as a read would, then counted.
const std::vector<std::string>& ListedFiles() {
  static const std::vector<std::string> files = [] {
    std::vector<std::string> contents;
    const char* list = std::getenv("BRINDLE_BENCH_FILES");
    if (!list || !*list) return contents;
    const fs::path folder = fs::path(list).parent_path();
    std::ifstream names(list, std::ios::binary);
    for (std::string name; std::getline(names, name, '\0');) {
      std::ifstream file(folder / name, std::ios::binary);
      contents.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    return contents;
  }();
  return files;
}

void ListedFilesInBlocks(benchmark::State& state, ScanKind kind) {
  const std::vector<std::string>& files = ListedFiles();
  if (files.empty()) {
    state.SkipWithError("BRINDLE_BENCH_FILES names an empty list");
    return;
  }
  size_t bytes = 0;
  for (const std::string& file : files) bytes += file.size();
  const ScanKind fastest = ActiveScan();
  UseScan(kind);
  ReadBuffer buffer;
  for (auto _ : state) {
    Metrics record = Metrics::Create(false, std::string());
    for (const std::string& file : files) {
      LineCounter counter(record);
      for (size_t at = 0; at < file.size(); at += buffer.size()) {
        const size_t n = std::min(buffer.size(), file.size() - at);
        std::memcpy(buffer.data(), file.data() + at, n);
        counter.ReadBlock(buffer.data(), n);
      }
      counter.Finish();
    }
    benchmark::DoNotOptimize(record);
  }
  UseScan(fastest);
  state.counters["GB/s"] = benchmark::Counter(static_cast<double>(bytes) / 1e9,
                                              benchmark::Counter::kIsIterationInvariantRate);
}

// Only with a list: without one there is nothing to measure.
const bool kListedFilesRegistered = [] {
  const char* list = std::getenv("BRINDLE_BENCH_FILES");
  if (!list || !*list) return false;
  for (ScanKind kind : AvailableScans()) {
    benchmark::RegisterBenchmark((std::string("ListedFiles/") + ScanName(kind)).c_str(),
                                 ListedFilesInBlocks, kind)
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
  static const std::string text = Repeated("*/x", Sized(50'000'000));
  CountText(state, text);
}
BENCHMARK(StarSlashLine)->Unit(benchmark::kMillisecond);

void SlashStarLine(benchmark::State& state) {
  static const std::string text = Repeated("/*", Sized(50'000'000));
  CountText(state, text);
}
BENCHMARK(SlashStarLine)->Unit(benchmark::kMillisecond);

// One 100 MB file through CountFile: the reads from the page cache included.
void CodeFile(benchmark::State& state) {
  static const size_t kSize = Sized(100'000'000);
  static const std::string path = [] {
    fs::path file = ScratchDir() / "big.c";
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
