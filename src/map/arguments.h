// The command line of brindle-map.
#ifndef BRINDLE_MAP_ARGUMENTS_H_
#define BRINDLE_MAP_ARGUMENTS_H_

#include <string>
#include <vector>

namespace brindle::map {

struct Arguments {
  std::string Report = "brindle.log";  // "-": standard input
  std::string Output;                  // "-": standard output
  std::string Base;                    // --base: the old report, "" for none
  bool Json = false;
  bool Help = false;
  bool Version = false;
};

// The text of --help.
std::string Usage();

// False, with the message in `error`, for a command line it cannot take.
// Without -o the page goes to brindle.html and the JSON to standard output.
bool ParseArguments(const std::vector<std::string>& args, Arguments& out, std::string& error);

}  // namespace brindle::map

#endif  // BRINDLE_MAP_ARGUMENTS_H_
