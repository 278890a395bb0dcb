// The run's settings and the command line that sets them.
#ifndef BRINDLE_OPTIONS_OPTIONS_H_
#define BRINDLE_OPTIONS_OPTIONS_H_

#include <string>
#include <vector>

namespace brindle {

// The file-name patterns tried when the command line names none.
std::vector<std::string> DefaultFileSpecs();

struct Settings {
  std::vector<std::string> FileSpecs = DefaultFileSpecs();
  std::string RootDir = ".";
  bool Recursive = false;
};

// A line the command line has for the run's output, without its line end,
// and where it goes. The driver writes them in the order given.
struct Message {
  enum class To { Console, Log, Both };
  To to;
  std::string text;
};

// Applies the arguments (without the program's name) to `settings` and
// appends the messages and the "Home Directory" lines to `messages`. Returns
// false when the run stops here: an illegal file specification or a missing
// root directory.
bool ParseCommandLine(const std::vector<std::string>& arguments, Settings& settings,
                      std::vector<Message>& messages);

}  // namespace brindle

#endif  // BRINDLE_OPTIONS_OPTIONS_H_
