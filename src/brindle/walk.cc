#include "brindle/walk.h"

#include <optional>
#include <string>
#include <vector>

#include "brindle/tree_steps.h"
#include "counting/counting.h"
#include "metrics/metrics.h"
#include "platform/platform.h"

namespace brindle {
namespace {

void Report(const Metrics& record, Channels& out) {
  std::string console;
  std::string log;
  record.Report(console, log);
  if (!console.empty()) out.Both(console, log);
}

// The table of the directory being walked: a row per module, modules cut
// where the base name changes byte for byte.
class FileTable {
 public:
  explicit FileTable(const std::string& dir) : dir_(dir) {}

  void Count(Step& file, Metrics& dirRecord, ReadBuffer& buffer, Channels& out) {
    if (!headed_) {
      headed_ = true;
      out.Both(kDirectoryHeading + dir_ + kEol);
      std::string console;
      std::string log;
      PrintHeader(console, log);
      out.Both(console, log);
    }
    std::string_view base = BaseName(file.name);
    if (base != prev_) {
      Report(module_, out);
      dirRecord.Add(module_);
      prev_.assign(base);
      module_ = Metrics::Create(false, prev_);
    }
    if (file.openError) throw *file.openError;
    CountFile(*file.file, module_, buffer);
    file.file.reset();
  }

  void Finish(Metrics& dirRecord, Channels& out) {
    if (!headed_) return;
    Report(module_, out);
    dirRecord.Add(module_);
  }

 private:
  const std::string& dir_;
  bool headed_ = false;
  std::string prev_;
  // The opening record is a summary with no members, silent unless files
  // with an empty base name come first.
  Metrics module_ = Metrics::Create(true, std::string());
};

}  // namespace

std::string_view BaseName(std::string_view fileName) {
  return fileName.substr(0, fileName.find('.'));
}

int64_t ScanDirectory(const Settings& settings, Channels& out) {
  int64_t dirCount = 0;
  ReadBuffer buffer;
  TreeSteps steps(settings, FilesToOpenAhead());
  // The records of the directories entered and not left, and the path of the
  // innermost one with the length it had in each one above.
  std::vector<Metrics> records;
  std::string path;
  std::vector<size_t> pathLengths;
  std::optional<FileTable> table;

  while (std::optional<Step> next = steps.Next()) {
    Step& step = *next;
    switch (step.kind) {
      case Step::Kind::Enter:
        if (step.openError) throw *step.openError;
        ++dirCount;
        pathLengths.push_back(path.size());
        if (records.empty()) {
          path = step.name;
        } else {
          path += kPathSeparator;
          path += step.name;
        }
        // A sub-directory's record is named by its last component alone,
        // which is all its row shows.
        records.push_back(Metrics::Create(true, std::move(step.name)));
        table.emplace(path);
        break;
      case Step::Kind::File:
        table->Count(step, records.back(), buffer, out);
        break;
      case Step::Kind::FilesDone:
        table->Finish(records.back(), out);
        table.reset();
        break;
      case Step::Kind::Leave: {
        Metrics done = std::move(records.back());
        records.pop_back();
        if (!records.empty()) records.back().Add(done);
        Report(done, out);
        path.resize(pathLengths.back());
        pathLengths.pop_back();
        break;
      }
    }
  }
  return dirCount;
}

}  // namespace brindle
