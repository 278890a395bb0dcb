// The command line of brindle-map.
#ifndef BRINDLE_MAP_ARGUMENTS_H_
#define BRINDLE_MAP_ARGUMENTS_H_

#include <cstddef>
#include <string>
#include <vector>

namespace brindle::map {

struct Arguments {
  std::string Report = "brindle.log";  // "-": standard input
  std::string Output;                  // "-": standard output
  std::string Base;                    // --base: the old report, "" for none
  bool Json = false;
  bool Text = false;  // --text: the directories as a table
  size_t Depth = 2;   // with --text, levels below the root
  int Sort = -1;      // with --text, an index into kCounterColumns; -1 for the report's order
  bool Help = false;
  bool Version = false;
};

// The text of --help.
std::string Usage();

// False, with the message in `error`, for a command line it cannot take.
// Without -o the page goes to brindle.html, the JSON and the table to
// standard output.
bool ParseArguments(const std::vector<std::string>& args, Arguments& out, std::string& error);

}  // namespace brindle::map

#endif  // BRINDLE_MAP_ARGUMENTS_H_
