// Counting throughput in MB/s: in memory, from a file, on lines made of
// markers only, and the whole walk over a tree of many tiny files.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>

#include "brindle/channels.h"
#include "brindle/walk.h"
#include "counting/counting.h"
#include "options/options.h"

namespace brindle {
namespace {

namespace fs = std::filesystem;

// Lines as they come in ordinary C: indented code, declarations, line and
// block comments, blank lines, a string that holds a marker now and then.
std::string CLikeText(size_t size, uint32_t seed = 1) {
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
void ReportBytes(benchmark::State& state, size_t bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(bytes));
  state.counters["MB/s"] = benchmark::Counter(
      static_cast<double>(bytes) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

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

// A scratch directory, removed with everything in it at exit.
class Scratch {
 public:
  Scratch() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/brindle-perf-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
      std::perror("mkdtemp");
      std::exit(1);
    }
    path_ = pattern;
  }
  ~Scratch() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

Scratch& ScratchDir() {
  static Scratch scratch;
  return scratch;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::cerr << "cannot write " << path << "\n";
    std::exit(1);
  }
}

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
    CountFile(path, module, buffer);
    benchmark::DoNotOptimize(module);
  }
  ReportBytes(state, kSize);
}
BENCHMARK(CodeFile)->Unit(benchmark::kMillisecond);

// 100,000 tiny files in 1,000 directories, walked with recursion on: the
// listing, sorting, opening and reporting of every file, the report going to
// /dev/null and to the log in the scratch directory.
void Walk(benchmark::State& state) {
  constexpr int kDirs = 1000;
  constexpr int kFilesPerDir = 100;
  static size_t bytes = 0;
  static const fs::path root = [] {
    fs::path top = ScratchDir().path() / "tree";
    const char* const kExtensions[] = {".c", ".h", ".cpp"};
    for (int d = 0; d < kDirs; ++d) {
      fs::path dir = top / ("d" + std::to_string(d / 100)) / ("s" + std::to_string(d));
      fs::create_directories(dir);
      for (int f = 0; f < kFilesPerDir; ++f) {
        std::string text = CLikeText(64 + f % 7 * 16, static_cast<uint32_t>(d * kFilesPerDir + f));
        bytes += text.size();
        WriteFile(dir / ("m" + std::to_string(f / 2) + kExtensions[f % 3]), text);
      }
    }
    return top;
  }();
  fs::path saved = fs::current_path();
  fs::current_path(ScratchDir().path());
  std::cout.flush();
  std::fflush(stdout);
  int console = ::dup(STDOUT_FILENO);
  int null = ::open("/dev/null", O_WRONLY);
  ::dup2(null, STDOUT_FILENO);
  ::close(null);
  Settings settings;
  settings.RootDir = root.string();
  settings.Recursive = true;
  for (auto _ : state) {
    Channels out;
    out.OpenLog();
    benchmark::DoNotOptimize(ScanDirectory(settings, out));
    out.Close();
  }
  ::dup2(console, STDOUT_FILENO);
  ::close(console);
  fs::current_path(saved);
  ReportBytes(state, bytes);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kDirs * kFilesPerDir);
}
BENCHMARK(Walk)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brindle

BENCHMARK_MAIN();
