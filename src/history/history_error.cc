/*
 * Builds the text of failure messages: outside text quoted onto one line, and libgit2's reason for
 * a failed call.
 */
#include "history/history_error.h"

#include <git2.h>

namespace brindle::history {

std::string Quoted(std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  std::string out = "'";
  for (char c : text) {
    // Unsigned, or a UTF-8 byte could be negative and pass for a control byte; a newline becomes
    // \x0a.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f || c == '\'' || c == '\\') {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
  out += '\'';
  return out;
}

std::string GitMessage(int code) {
  const git_error* error = git_error_last();
  if (error != nullptr && error->message != nullptr) return error->message;
  return "libgit2 error " + std::to_string(code);
}

}  // namespace brindle::history
