#include "walk/tables.h"

#include <utility>

#include "metrics/report_format.h"
#include "platform/platform.h"
#include "walk/walk_rules.h"

namespace brindle {

void Tables::Report(const Metrics& record) {
  std::string console;
  std::string log;
  record.Report(console, log);
  if (!console.empty()) out_(console, log);
}

void Tables::Enter(std::string name) {
  ++dirCount_;
  pathLengths_.push_back(path_.size());
  if (records_.empty()) {
    path_ = name;
  } else {
    path_ += kPathSeparator;
    path_ += name;
  }
  // A sub-directory's record is named by its last component alone, which is
  // all its row shows.
  records_.push_back(Metrics::Create(true, std::move(name)));
  headed_ = false;
  prev_.clear();
  // The opening record is a summary with no members, silent unless files
  // with an empty base name come first.
  module_ = Metrics::Create(true, std::string());
}

Metrics& Tables::File(std::string_view name) {
  if (!headed_) {
    headed_ = true;
    const std::string heading = kDirectoryHeading + path_ + kEol;
    out_(heading, heading);
    std::string console;
    std::string log;
    PrintHeader(console, log);
    out_(console, log);
  }
  // Modules are cut where the base name changes byte for byte.
  std::string_view base = BaseName(name);
  if (base != prev_) {
    Report(module_);
    records_.back().Add(module_);
    prev_.assign(base);
    module_ = Metrics::Create(false, prev_);
  }
  return module_;
}

void Tables::FilesDone() {
  if (!headed_) return;
  Report(module_);
  records_.back().Add(module_);
  headed_ = false;
}

void Tables::Leave() {
  Metrics done = std::move(records_.back());
  records_.pop_back();
  if (!records_.empty()) records_.back().Add(done);
  Report(done);
  path_.resize(pathLengths_.back());
  pathLengths_.pop_back();
}

}  // namespace brindle
