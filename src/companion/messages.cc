#include "companion/messages.h"

#include <cstring>
#include <initializer_list>

#include "report/printable.h"

#include "platform/platform.h"
#include "platform/whole_file.h"

namespace brindle::companion {

std::string Outside(std::string_view text) { return report::Printable(text); }

std::string InputName(const std::string& path) { return path == "-" ? "standard input" : path; }

std::string Counted(uint64_t n, const char* one, const char* many) {
  const std::string digits = std::to_string(n);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out + " " + (n == 1 ? one : many);
}

std::string WroteLine(const Program& program, const std::string& target, std::string_view what) {
  return std::string(program.Name) + ": wrote " + Outside(target) + " (" + std::string(what) + ")" +
         kTextLineEnd;
}

namespace {

// A line on standard error, from its pieces, through the platform's one
// writer, which waits out a full non-blocking pipe where a stdio stream would
// drop it. Put together on the stack, so that it takes no memory (it may say
// that memory ran out) and, where it fits, goes out in one write.
void SayOnStandardError(std::initializer_list<std::string_view> pieces) {
  char line[1024];
  size_t used = 0;
  for (const std::string_view piece : pieces) {
    if (piece.size() > sizeof line - used) {
      for (const std::string_view each : pieces) WriteStderr(each.data(), each.size());
      return;
    }
    std::memcpy(line + used, piece.data(), piece.size());
    used += piece.size();
  }
  WriteStderr(line, used);
}

}  // namespace

int Complain(const Program& program, std::string_view message, int status) {
  SayOnStandardError({program.Name, ": ", message, kTextLineEnd});
  return status;
}

int RefuseCommandLine(const Program& program, std::string_view message) {
  const std::string name = program.Name;
  if (program.HintAfterMessage)
    return Complain(program, std::string(message) + " (" + name + " --help tells more)", 2);
  Complain(program, message, 2);
  SayOnStandardError({"Try '", program.Name, " --help'.", kTextLineEnd});
  return 2;
}

int Answer(const Program& program, bool help, const std::string& usage, int failure) {
  const std::string text = help ? usage : std::string(program.Name) + " " + program.Version + "\n";
  std::string error;
  if (brindle::WriteWholeFile("-", text, error)) return 0;
  return Complain(program, "standard output: " + error, failure);
}

}  // namespace brindle::companion
