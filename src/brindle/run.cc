#include "brindle/run.h"

#include <string>
#include <vector>

#include "brindle/channels.h"
#include "brindle/walk.h"
#include "options/options.h"
#include "platform/platform.h"

namespace brindle {
namespace {

constexpr char kTitle[] = ": === Brindle v" BRINDLE_VERSION " (2004/05/27)";
constexpr char kCredit[] = ":     Lines, comments and statements of C and C++ source trees";

}  // namespace

int Run(int argc, char** argv) {
  InitPlatform();
  Channels out;
  Settings settings;
  try {
    out.OpenLog();
    out.Console(kEol);
    out.Both(std::string(kTitle) + kEol);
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
    out.Both(": Directories scanned: " + std::to_string(dirCount) + kEol);
    // The closing line tells a reader of the log that the run was complete,
    // so the console must have taken all of its text first.
    out.Flush();
    out.Both(std::string(": === Brindle done.") + kEol);
    out.Close();
    return 0;
  } catch (const InOutError& error) {
    out.ReportFailure(error, ProgramFileName(argc > 0 ? argv[0] : nullptr));
    return 1;
  }
}

}  // namespace brindle
