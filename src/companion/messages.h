// What a companion program says on its own behalf: "PROGRAM: message" on
// standard error, its --help and --version on standard output.
#ifndef BRINDLE_COMPANION_MESSAGES_H_
#define BRINDLE_COMPANION_MESSAGES_H_

#include <cstdint>
#include <new>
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

// Outside text (a file name, an argument) as a message carries it: through
// the report layer's Printable, control bytes escaped and cut.
std::string Outside(std::string_view text);

// A file the command line names, as a heading or a message names it: "-" is
// standard input.
std::string InputName(const std::string& path);

// "1 commit", "81,966 commits": the number grouped in thousands, as the
// pages show numbers, and the noun for it.
std::string Counted(uint64_t n, const char* one, const char* many);

// What a program says on standard output once it has written its output to
// a file: "PROGRAM: wrote FILE (what)" and a line end. An output that went
// to standard output itself is its own answer, and gets no such line.
std::string WroteLine(const Program& program, const std::string& target, std::string_view what);

// "PROGRAM: message" and a line end on standard error; returns `status`.
int Complain(const Program& program, std::string_view message, int status);

// A refused command line: the message, where to find --help, status 2.
int RefuseCommandLine(const Program& program, std::string_view message);

// --help (`usage`) or --version (the program's name and version) on standard
// output: 0, or a complaint and `failure` when it cannot be written.
int Answer(const Program& program, bool help, const std::string& usage, int failure);

// Runs the program, `run(doing)`, which keeps `doing` saying what it is at
// ("reading new.log"). Memory gone anywhere in it: "PROGRAM: out of memory
// " + doing, and `status`, rather than an abort and a core dump. Nothing is
// half written: an output is replaced only once it is whole.
template <class Run>
int RunSayingOutOfMemory(const Program& program, int status, Run run) {
  std::string doing = "starting";
  try {
    return run(doing);
  } catch (const std::bad_alloc&) {
    return Complain(program, "out of memory " + doing, status);
  }
}

}  // namespace brindle::companion

#endif  // BRINDLE_COMPANION_MESSAGES_H_
