// What the benchmarks share: C-like text, a scratch directory, a file
// written whole, and the MB/s column.
#ifndef BRINDLE_TESTS_SUPPORT_PERF_FIXTURES_H_
#define BRINDLE_TESTS_SUPPORT_PERF_FIXTURES_H_

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>

#include "support/temp_tree.h"

namespace brindle::perf {

namespace fs = std::filesystem;

// Lines as they come in ordinary C: indented code, declarations, line and
// block comments, blank lines, a string that holds a marker now and then.
inline std::string CLikeText(size_t size, uint32_t seed = 1) {
  static const char* const kLines[] = {
      "#include <linux/kernel.h>",
      "static int foo_probe(struct platform_device *pdev)",
      "{",
      "\tstruct foo_priv *priv = platform_get_drvdata(pdev);",
      "\tint ret;",
      "",
      "\tif (!priv)",
      "\t\treturn -ENOMEM;",
      "\tret = foo_init(priv, FOO_FLAG_A | FOO_FLAG_B);  /* may sleep */",
      "\tfor (i = 0; i < n; i++) {",
      "\t\tsum += values[i] / scale;",
      "\t}",
      "/*",
      " * A block comment that explains what the next function does and",
      " * why it takes the lock before it touches the list.",
      " */",
      "    x = y * 2;    // two spaces before the comment",
      "#define FOO_REG_CTRL        0x0040",
      "\tpr_info(\"foo: %s // not a comment\\n\", name);",
      "}",
  };
  constexpr size_t kCount = sizeof kLines / sizeof kLines[0];
  std::mt19937 rng(seed);
  std::string text;
  text.reserve(size + 128);
  while (text.size() < size) {
    text += kLines[rng() % kCount];
    text += '\n';
  }
  text.resize(size);
  return text;
}

// Reports bytes per iteration both ways: Google Benchmark's own bytes/s
// (binary prefixes) and a decimal MB/s column.
inline void ReportBytes(benchmark::State& state, size_t bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
  state.counters["MB/s"] = benchmark::Counter(static_cast<double>(bytes) / 1e6,
                                              benchmark::Counter::kIsIterationInvariantRate);
}

// BRINDLE_BENCH_SMOKE=1, as the test command runs the benchmarks: every input
// a thousandth of its size, so that each case takes milliseconds and the run
// shows only that the benchmarks still build, run and count.
inline bool Smoke() {
  static const bool smoke = [] {
    const char* value = std::getenv("BRINDLE_BENCH_SMOKE");
    return value && std::string(value) == "1";
  }();
  return smoke;
}
inline size_t Sized(size_t full) { return Smoke() ? std::max<size_t>(full / 1000, 4096) : full; }

// The benchmarks' scratch directory, removed with everything in it at exit.
inline const fs::path& ScratchDir() {
  static const test::TempTree tree;
  static const fs::path path = tree.path();
  return path;
}

inline void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::cerr << "cannot write " << path << "\n";
    std::exit(1);
  }
}

}  // namespace brindle::perf

#endif  // BRINDLE_TESTS_SUPPORT_PERF_FIXTURES_H_
