#include "brindle/channels.h"

namespace brindle {
namespace {

// Console text is gathered up to this size unless standard output is a
// terminal, where every write shows at once.
constexpr size_t kConsoleBuffer = size_t{64} * 1024;

constexpr char kLogName[] = "brindle.log";

}  // namespace

void Channels::OpenLog() { log_.Create(kLogName); }

void Channels::Console(std::string_view text) {
  if (!consoleChecked_) {
    immediate_ = StdoutIsTerminal();
    consoleChecked_ = true;
  }
  pending_.append(text);
  if (immediate_ || pending_.size() >= kConsoleBuffer) Flush();
}

// The log gathers text as the console does, and hands it over with the
// console's, so it is never further behind than the console itself.
void Channels::Log(std::string_view text) {
  log_.Write(text.data(), text.size());
  if (immediate_) log_.Flush();
}

void Channels::Both(std::string_view text) {
  Console(text);
  Log(text);
}

void Channels::Both(std::string_view console, std::string_view log) {
  Console(console);
  Log(log);
}

void Channels::Flush() {
  if (pending_.empty()) {
    log_.Flush();
    return;
  }
  try {
    WriteStdout(pending_.data(), pending_.size());
  } catch (const InOutError&) {
    consoleFailed_ = true;
    pending_.clear();
    throw;
  }
  pending_.clear();
  log_.Flush();
}

void Channels::Close() {
  Flush();
  log_.Close();
}

void Channels::ReportFailure(const InOutError& error, const std::string& program) {
  if (error.site == FailSite::ConsoleWrite) consoleFailed_ = true;
  const std::string report = FailureReport(error, program);
  if (!consoleFailed_) {
    try {
      Flush();
      WriteStdout(report.data(), report.size());
    } catch (const InOutError&) {
      consoleFailed_ = true;
    }
  }
  if (consoleFailed_) WriteStderr(report.data(), report.size());
  try {
    log_.Close();
  } catch (const InOutError&) {
    // The run has failed already; its report is out.
  }
}

}  // namespace brindle
