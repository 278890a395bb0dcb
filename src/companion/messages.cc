#include "companion/messages.h"

#include "report/printable.h"

#include <cstdio>

#include "platform/whole_file.h"

namespace brindle::companion {

std::string Outside(std::string_view text) { return report::Printable(text); }

std::string InputName(const std::string& path) { return path == "-" ? "standard input" : path; }

int Complain(const Program& program, std::string_view message, int status) {
  std::fprintf(stderr, "%s: %.*s\n", program.Name, static_cast<int>(message.size()),
               message.data());
  return status;
}

int RefuseCommandLine(const Program& program, std::string_view message) {
  const std::string name = program.Name;
  if (program.HintAfterMessage)
    return Complain(program, std::string(message) + " (" + name + " --help tells more)", 2);
  Complain(program, message, 2);
  std::fprintf(stderr, "Try '%s --help'.\n", program.Name);
  return 2;
}

int Answer(const Program& program, bool help, const std::string& usage, int failure) {
  const std::string text = help ? usage : std::string(program.Name) + " " + program.Version + "\n";
  std::string error;
  if (brindle::WriteWholeFile("-", text, error)) return 0;
  return Complain(program, "standard output: " + error, failure);
}

}  // namespace brindle::companion
