#include "brindle/run.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "brindle/channels.h"
#include "brindle/walk.h"
#include "counting/scan.h"
#include "metrics/report_format.h"
#include "options/options.h"
#include "platform/platform.h"

namespace brindle {
namespace {

// BRINDLE_SCAN forces one line scan (scalar, sse2, avx2, avx512, neon), so the tests can
// run every scan the machine has; the counts are the same with each. A name
// that is not a scan of this build and processor stops the run before it
// writes anything: a test that asked for a scan must not pass on another.
bool ForceScan() {
  const char* name = std::getenv("BRINDLE_SCAN");
  if (!name || !*name || UseScanNamed(name)) return true;
  std::string scans;
  for (ScanKind kind : AvailableScans()) scans += std::string(" ") + ScanName(kind);
  std::fprintf(stderr, "BRINDLE_SCAN=%s is not a line scan of this build and processor:%s\n", name,
               scans.c_str());
  return false;
}

}  // namespace

int Run(int argc, char** argv) {
  if (!ForceScan()) return 2;
  InitPlatform();
  Channels out;
  Settings settings;
  try {
    out.OpenLog();
    out.Console(kEol);
    out.Both(Title(BRINDLE_VERSION) + kEol);
    out.Both(std::string(kCredit) + kEol);
    out.Both(kEol);
    std::vector<Message> messages;
    const bool proceed = ParseCommandLine(ProgramArguments(argc, argv), settings, messages);
    for (const Message& message : messages) {
      const std::string line = message.text + kEol;
      if (message.to == Message::To::Console) {
        out.Console(line);
      } else if (message.to == Message::To::Log) {
        out.Log(line);
      } else {
        out.Both(line);
      }
    }
    if (!proceed) {
      out.Close();
      return 0;
    }
    int64_t dirCount = ScanDirectory(settings, out);
    out.Both(kDirectoriesScanned + std::to_string(dirCount) + kEol);
    // The closing line tells a reader of the log that the run was complete,
    // so the console must have taken all of its text first.
    out.Flush();
    out.Both(std::string(kDone) + kEol);
    out.Close();
    return 0;
  } catch (const InOutError& error) {
    out.ReportFailure(error, ProgramFileName(argc > 0 ? argv[0] : nullptr));
    return 1;
  }
}

}  // namespace brindle
