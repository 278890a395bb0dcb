// Whole files for the companion programs: the report read, the page or the
// JSON written, each read and write checked. whole_file-posix.cc and
// whole_file-win32.cc implement it.
#ifndef BRINDLE_PLATFORM_WHOLE_FILE_H_
#define BRINDLE_PLATFORM_WHOLE_FILE_H_

#include <string>
#include <string_view>
#include <vector>

namespace brindle {

// The whole file, or standard input for "-", as bytes. False, with the
// system's reason in `error`, when it cannot be read to its end.
bool ReadWholeFile(const std::string& path, std::string& text, std::string& error);

// A file that a text written was made from, which the text may not replace.
struct WriteInput {
  std::string Path;   // as read: "-" for standard input
  std::string Shown;  // as a message names it
};

// Writes `text` to `path` (standard output for "-") as `>` would reach it,
// but so that a file is never left half written: the system follows the
// links of `path`, with its own protections, and refuses what `>` would
// refuse. A FIFO or a character device is written through as a stream; a
// regular file is replaced whole by a new one beside it, which takes the old
// one's place only once it is complete and keeps its mode (and on POSIX its
// owner and group where permitted); a name that reaches nothing is made so.
// Anything else is refused, and so is one of `inputs`, however the name
// reaches it. False, with the reason in `error`, when that fails; a file
// being replaced is then untouched, and no temporary file is left, not even
// when a signal stops the program meanwhile.
bool WriteWholeFile(const std::string& path, std::string_view text, std::string& error,
                    const std::vector<WriteInput>& inputs = {});

// How a line of text for the user ends on standard output, as the
// platform's text streams end it: "\n", or "\r\n" on Windows.
extern const char kTextLineEnd[];

// Whether `path` is standard output under another name ("-", /dev/stdout, or
// the file standard output was sent to), so that nothing else is written
// after the text that went there.
bool IsStandardOutput(const std::string& path);

}  // namespace brindle

#endif  // BRINDLE_PLATFORM_WHOLE_FILE_H_
