// Writes the log brindle would write for a synthetic tree, to measure
// brindle-map on a tree larger than any at hand:
//
//   map_synthetic MODULES DIRECTORIES > brindle.log
//
// The root holds up to 100 directories and they the rest, each directory
// about the same number of modules, of sizes that vary from module to module.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "metrics/metrics.h"

namespace {

constexpr char kEol[] = "\r\n";

brindle::Metrics Module(int64_t k) {
  brindle::Metrics m = brindle::Metrics::Create(false, "module" + std::to_string(k % 1000));
  const int64_t total = 20 + (k * 7919) % 2000;
  m.TotalLines = total;
  m.CodeLines = total * 6 / 10;
  m.CommentLines = total * (1 + k % 4) / 10;
  m.BlankLines = total - m.CodeLines - std::min(m.CommentLines, total - m.CodeLines);
  m.CommentLines = total - m.CodeLines - m.BlankLines;
  m.Terminators = m.CodeLines * 8 / 10;
  m.TotalChars = total * 30;
  m.CodeChars = m.CodeLines * 25;
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: map_synthetic MODULES DIRECTORIES\n");
    return 2;
  }
  const int64_t modules = std::atoll(argv[1]);
  const int64_t dirs = std::max<int64_t>(std::atoll(argv[2]), 1);
  const int64_t tops = std::min<int64_t>(dirs, 100);
  std::string out = std::string(": === Brindle v1.01 (2004/05/27)") + kEol +
                    ":     Lines, comments and statements of C and C++ source trees" + kEol + kEol +
                    ": Home Directory is ." + kEol + kEol;
  std::string console;
  int64_t next = 0;  // the next module
  int64_t made = 0;  // directories made
  // Writes directory `path`'s table of its share of the modules into `record`.
  auto table = [&](const std::string& path, brindle::Metrics& record) {
    const int64_t share = modules / dirs + (made < modules % dirs ? 1 : 0);
    ++made;
    if (share == 0) return;
    out += ": Directory: " + path + kEol;
    brindle::PrintHeader(console, out);
    for (int64_t k = 0; k < share; ++k) {
      const brindle::Metrics m = Module(next++);
      m.Report(console, out);
      record.Add(m);
    }
    console.clear();
  };
  brindle::Metrics root = brindle::Metrics::Create(true, ".");
  for (int64_t t = 0; t < tops; ++t) {
    const std::string top = "top" + std::to_string(t);
    brindle::Metrics topRecord = brindle::Metrics::Create(true, top);
    table("./" + top, topRecord);
    const int64_t below = (dirs - tops) / tops + (t < (dirs - tops) % tops ? 1 : 0);
    for (int64_t s = 0; s < below; ++s) {
      const std::string sub = "sub" + std::to_string(s);
      brindle::Metrics subRecord = brindle::Metrics::Create(true, sub);
      table("./" + top + "/" + sub, subRecord);
      subRecord.Report(console, out);
      topRecord.Add(subRecord);
    }
    topRecord.Report(console, out);
    root.Add(topRecord);
    console.clear();
  }
  root.Report(console, out);
  out += ": Directories scanned: " + std::to_string(dirs + 1) + kEol;
  out += std::string(": === Brindle done.") + kEol;
  return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() && std::fflush(stdout) == 0
             ? 0
             : 1;
}
