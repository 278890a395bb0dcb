// What a companion program says on its own behalf: "PROGRAM: message" on
// standard error, its --help and --version on standard output.
#ifndef BRINDLE_COMPANION_MESSAGES_H_
#define BRINDLE_COMPANION_MESSAGES_H_

#include <string>
#include <string_view>

namespace brindle::companion {

struct Program {
  const char* Name;     // "brindle-map"
  const char* Version;  // the build's version
  // How a refused command line points to --help: after the message, in
  // brackets ("(brindle-diff --help tells more)"), or on a line of its own
  // ("Try 'brindle-map --help'.").
  bool HintAfterMessage = false;
};

// Outside text (a file name, an argument) as a message carries it. Every
// piece of it goes through here, so that the one quoting of outside text
// applies to all of them at once; for now it is carried as it is.
std::string Outside(std::string_view text);

// A file the command line names, as a heading or a message names it: "-" is
// standard input.
std::string InputName(const std::string& path);

// "PROGRAM: message" and a line end on standard error; returns `status`.
int Complain(const Program& program, std::string_view message, int status);

// A refused command line: the message, where to find --help, status 2.
int RefuseCommandLine(const Program& program, std::string_view message);

// --help (`usage`) or --version (the program's name and version) on standard
// output: 0, or a complaint and `failure` when it cannot be written.
int Answer(const Program& program, bool help, const std::string& usage, int failure);

}  // namespace brindle::companion

#endif  // BRINDLE_COMPANION_MESSAGES_H_
