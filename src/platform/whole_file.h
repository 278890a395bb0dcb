// Whole files for the companion programs: the report read, the page or the
// JSON written, each read and write checked. whole_file-posix.cc and
// whole_file-win32.cc implement it.
#ifndef BRINDLE_PLATFORM_WHOLE_FILE_H_
#define BRINDLE_PLATFORM_WHOLE_FILE_H_

#include <string>
#include <string_view>

namespace brindle {

// The whole file, or standard input for "-", as bytes. False, with the
// system's reason in `error`, when it cannot be read to its end.
bool ReadWholeFile(const std::string& path, std::string& text, std::string& error);

// Writes `text` to `path` (standard output for "-") so that a file is never
// left half written: the text goes to a new file beside it, which takes the
// old one's place only once it is whole. A symbolic link is followed and the
// file it ends at replaced so; a FIFO or a character device is written
// through as a stream; anything else that is not a regular file is refused.
// False, with the reason in `error`, when that fails; a file being replaced
// is then untouched.
bool WriteWholeFile(const std::string& path, std::string_view text, std::string& error);

// Whether `path` is standard output under another name ("-", /dev/stdout, or
// the file standard output was sent to), so that nothing else is written
// after the text that went there.
bool IsStandardOutput(const std::string& path);

}  // namespace brindle

#endif  // BRINDLE_PLATFORM_WHOLE_FILE_H_
