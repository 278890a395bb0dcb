// The command line of brindle-diff.
#ifndef BRINDLE_DIFF_ARGUMENTS_H_
#define BRINDLE_DIFF_ARGUMENTS_H_

#include <cstddef>
#include <string>
#include <vector>

namespace brindle::diff {

struct Arguments {
  std::string Before;  // "-": standard input
  std::string After;
  bool Json = false;
  bool All = false;
  int By = 0;           // an index into kCounterColumns
  size_t Largest = 20;  // rows of the largest changes
  bool Help = false;
  bool Version = false;
};

// The text of --help.
std::string Usage();

// False, with the message in `error`, for a command line it cannot take.
bool ParseArguments(const std::vector<std::string>& args, Arguments& out, std::string& error);

}  // namespace brindle::diff

#endif  // BRINDLE_DIFF_ARGUMENTS_H_
