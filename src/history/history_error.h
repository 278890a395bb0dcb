// The history's one failure: a line for standard error, exit status 2.
#ifndef BRINDLE_HISTORY_HISTORY_ERROR_H_
#define BRINDLE_HISTORY_HISTORY_ERROR_H_

#include <string>
#include <string_view>

namespace brindle::history {

struct HistoryError {
  std::string Message;  // without the program's name
};

// `text` in single quotes, control bytes, quote and backslash escaped, so
// outside text can never break the line it stands in.
std::string Quoted(std::string_view text);

// libgit2's last error message for a call that returned `code`.
std::string GitMessage(int code);

}  // namespace brindle::history

#endif  // BRINDLE_HISTORY_HISTORY_ERROR_H_
