// A companion program's command line, read by a table of its options.
#ifndef BRINDLE_COMPANION_COMMAND_LINE_H_
#define BRINDLE_COMPANION_COMMAND_LINE_H_

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace brindle::companion {

// One option. One that takes a value takes it as the next argument, or after
// "=" in its long name ("--top 5", "--top=5").
struct Option {
  const char* Name;   // "--top"
  const char* Short;  // another name ("-o"), or nullptr
  const char* Label;  // how --help shows it: "--top N"
  const char*
      Needs;  // what its value is called when it is missing ("a value"); nullptr for a switch
  std::string Help;  // its text in --help; a "\n" in it starts a line indented as far
};

// Called for each option given, in the order given, with its place in the
// table and its value ("" for a switch); false, with `error` set, refuses it.
using OptionHandler =
    std::function<bool(size_t option, const std::string& value, std::string& error)>;
// Called for each argument that is not an option ("-" alone is one, and
// everything after "--").
using OperandHandler = std::function<bool(const std::string& operand, std::string& error)>;

struct Requests {
  bool Help = false;  // --help or -h, which every companion takes
  bool Version = false;
};

// Reads `args` (without the program's name). False, with the message in
// `error`, at the first argument it cannot take: an unknown option, a value
// missing, or one a handler refuses.
bool ParseCommandLine(const std::vector<std::string>& args, const std::vector<Option>& options,
                      const OptionHandler& onOption, const OperandHandler& onOperand,
                      Requests& requests, std::string& error);

// The options' lines of --help, --help and --version last: each label padded
// to `width` after two spaces, then its text.
std::string OptionLines(const std::vector<Option>& options, size_t width);

// A count of at most 9 digits, nothing else.
bool ParseCount(const std::string& text, size_t& value);

// A counter column by its label in the report (Total, Code, ...) or its JSON
// name (total_lines, ...), in any case; `column` an index into
// kCounterColumns.
bool ParseColumn(const std::string& text, int& column);

// "Total, Code, ... or CodeChar": the report's own column labels, the last
// two joined by `last`.
std::string ColumnList(const char* last = " or ");

}  // namespace brindle::companion

#endif  // BRINDLE_COMPANION_COMMAND_LINE_H_
