#include "brindle/walk.h"

#include <algorithm>
#include <vector>

#include "counting/counting.h"
#include "metrics/metrics.h"
#include "platform/platform.h"

namespace brindle {
namespace {

// A directory whose walk is under way. The walk keeps these on its own
// stack rather than the call stack, so a tree of any depth is walked; the
// path is the Directory's, one string for all of them.
struct Frame {
  Metrics record;
  std::vector<std::string> subdirs;
  size_t next = 0;
};

void Report(const Metrics& record, Channels& out) {
  std::string console;
  std::string log;
  record.Report(console, log);
  if (!console.empty()) out.Both(console, log);
}

// The matching files of `dir`, in the collation's order, each name once
// even when several patterns find it.
std::vector<std::string> SourceFiles(Directory& dir,
                                     const std::vector<std::string>& patterns) {
  std::vector<std::string> names;
  for (const std::string& pattern : patterns) {
    if (pattern.empty()) continue;
    std::vector<std::string> found = dir.ListFiles(pattern);
    names.insert(names.end(), std::make_move_iterator(found.begin()),
                 std::make_move_iterator(found.end()));
  }
  // Stable, so of names the collation finds equal the first one found stays.
  std::stable_sort(names.begin(), names.end(),
                   [](const std::string& a, const std::string& b) {
                     return CompareNames(a, b) < 0;
                   });
  names.erase(std::unique(names.begin(), names.end(),
                          [](const std::string& a, const std::string& b) {
                            return CompareNames(a, b) == 0;
                          }),
              names.end());
  return names;
}

// The table of one directory: a row per module, modules cut where the base
// name changes byte for byte.
void ScanFiles(Directory& dir, const Settings& settings, Metrics& dirRecord,
               ReadBuffer& buffer, Channels& out) {
  std::vector<std::string> names = SourceFiles(dir, settings.FileSpecs);
  if (names.empty()) return;
  out.Both(": Directory: " + dir.Path() + kEol);
  std::string console;
  std::string log;
  PrintHeader(console, log);
  out.Both(console, log);

  // The opening record is a summary with no members, silent unless files
  // with an empty base name come first.
  std::string prev;
  Metrics module = Metrics::Create(true, std::string());
  for (const std::string& name : names) {
    std::string_view base = BaseName(name);
    if (base != prev) {
      Report(module, out);
      dirRecord.Add(module);
      prev.assign(base);
      module = Metrics::Create(false, prev);
    }
    SourceFile file;
    file.Open(dir, name);
    CountFile(file, module, buffer);
  }
  Report(module, out);
  dirRecord.Add(module);
}

}  // namespace

std::string_view BaseName(std::string_view fileName) {
  return fileName.substr(0, fileName.find('.'));
}

int64_t ScanDirectory(const Settings& settings, Channels& out) {
  int64_t dirCount = 0;
  ReadBuffer buffer;
  std::vector<Frame> stack;
  Directory dir;
  dir.Open(settings.RootDir);

  // A sub-directory's record is named by its last component alone, which is
  // all its row shows.
  auto enter = [&](std::string name) {
    ++dirCount;
    Frame frame;
    frame.record = Metrics::Create(true, std::move(name));
    ScanFiles(dir, settings, frame.record, buffer, out);
    if (settings.Recursive) frame.subdirs = dir.ListSubdirectories();
    stack.push_back(std::move(frame));
  };

  enter(settings.RootDir);
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next < top.subdirs.size()) {
      std::string name = std::move(top.subdirs[top.next]);
      ++top.next;
      dir.Enter(name);
      enter(std::move(name));
      continue;
    }
    Metrics done = std::move(top.record);
    stack.pop_back();
    if (!stack.empty()) {
      dir.Leave();
      stack.back().record.Add(done);
    }
    Report(done, out);
  }
  return dirCount;
}

}  // namespace brindle
