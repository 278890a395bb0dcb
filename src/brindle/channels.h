// The two output channels: standard output and the log file. The only code
// that writes.
#ifndef BRINDLE_BRINDLE_CHANNELS_H_
#define BRINDLE_BRINDLE_CHANNELS_H_

#include <string>
#include <string_view>

#include "metrics/report_format.h"
#include "platform/platform.h"

namespace brindle {

class Channels {
 public:
  // Creates (or empties) brindle.log in the working directory.
  void OpenLog();

  void Console(std::string_view text);
  void Log(std::string_view text);
  // The console first, then the same text to the log.
  void Both(std::string_view text);
  // A text that differs between the channels, such as a report row.
  void Both(std::string_view console, std::string_view log);

  // Writes pending console text, then pending log text; a failure throws.
  void Flush();

  // Writes pending console text and closes the log; any failure throws.
  void Close();

  // Ends a failed run: pending console text, then the failure report on
  // standard output (on standard error when standard output is what failed),
  // and the log closed with everything written to it.
  void ReportFailure(const InOutError& error, const std::string& program);

 private:
  LogFile log_;
  std::string pending_;
  bool immediate_ = false;
  bool consoleChecked_ = false;
  bool consoleFailed_ = false;
};

}  // namespace brindle

#endif  // BRINDLE_BRINDLE_CHANNELS_H_
