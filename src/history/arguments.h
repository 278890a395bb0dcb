// The command line of brindle-history.
#ifndef BRINDLE_HISTORY_ARGUMENTS_H_
#define BRINDLE_HISTORY_ARGUMENTS_H_

#include <cstddef>
#include <string>
#include <vector>

namespace brindle::history {

struct Arguments {
  enum class Mode {
    History,  // the counters of every commit of a range
    Report,   // one commit's report, as brindle /S writes it in a checkout
  };
  Mode mode = Mode::History;
  std::string Dir = ".";               // -C: where the repository is found from
  std::vector<std::string> Revisions;  // History: the range; Report: at most one
  // -o: the file written, "-" for standard output. Report: empty for its
  // console form on standard output; the history: brindle-history.html for
  // the page, standard output for the rest, unless -o is given.
  std::string Output;
  bool Json = false;
  bool Csv = false;
  bool Page = false;  // the history without --json or --csv
  bool FirstParent = false;
  bool SkipMissing = false;
  size_t Threads = 0;  // -j: the threads that read and count; 0: one per usable core
  bool Help = false;
  bool Version = false;
};

// The text of --help.
std::string Usage();

// False, with the message in `error`, for a command line it cannot take.
bool ParseArguments(const std::vector<std::string>& args, Arguments& out, std::string& error);

}  // namespace brindle::history

#endif  // BRINDLE_HISTORY_ARGUMENTS_H_
