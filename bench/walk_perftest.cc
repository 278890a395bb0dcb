// The whole walk over a tree of many tiny files, in MB/s and files/s.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "brindle/channels.h"
#include "brindle/walk.h"
#include "options/options.h"
#include "support/perf_fixtures.h"

namespace brindle {
namespace {

using namespace perf;

// 100,000 tiny files in 1,000 directories, walked with recursion on: the
// listing, sorting, opening and reporting of every file, the report going to
// /dev/null (to a file in the scratch directory in the smoke run, which as a
// test touches no file of the system's) and to the log in the scratch
// directory.
void Walk(benchmark::State& state) {
  static const int kDirs = Smoke() ? 10 : 1000;
  constexpr int kFilesPerDir = 100;
  static size_t bytes = 0;
  static const fs::path root = [] {
    fs::path top = ScratchDir() / "tree";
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
  fs::current_path(ScratchDir());
  std::cout.flush();
  std::fflush(stdout);
  int console = ::dup(STDOUT_FILENO);
  const std::string sink = Smoke() ? (ScratchDir() / "console").string() : "/dev/null";
  int null = ::open(sink.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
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
