/*
 * Opens the report, hands it to ReadReport through an adapter, and turns a failure of either step
 * into one message. ByteSource's Read returns only true or false, so the adapter keeps the reason
 * for LoadReport to fetch afterwards.
 */
#include "report/load_report.h"

#include "platform/input_file.h"
#include "platform/platform.h"
#include "report/printable.h"
#include "report/report_reader.h"

namespace brindle::report {
namespace {

// The report's file as the reader takes it, keeping why a read failed.
class FileSource : public ByteSource {
 public:
  explicit FileSource(InputFile& file) : file_(file) {}
  bool Read(char* data, size_t size, size_t& got) override {
    failed_ = !file_.Read(data, size, got, reason_);
    return !failed_;
  }
  bool Failed() const { return failed_; }
  const std::string& Reason() const { return reason_; }

 private:
  InputFile& file_;
  bool failed_ = false;
  std::string reason_;
};

}  // namespace

bool LoadReport(const std::string& path, const std::string& shownName, Tree& tree,
                std::string& error) {
  const std::string name = Printable(shownName);
  InputFile file;
  std::string reason;
  if (!file.Open(path, reason)) {
    error = "cannot read " + name + ": " + reason;
    return false;
  }
  FileSource source(file);
  ReadError problem;
  if (ReadReport(source, kPathSeparator, tree, problem)) return true;
  // A failed read ends ReadReport as a refused report does, so the source is asked first;
  // `problem` is used only when the reading itself went well.
  if (source.Failed()) {
    error = "cannot read " + name + ": " + source.Reason();
    return false;
  }
  const std::string column = problem.Column > 0 ? ":" + std::to_string(problem.Column) : "";
  error = name + ":" + std::to_string(problem.Line) + column + ": " + problem.Message;
  return false;
}

}  // namespace brindle::report
