// A file, or standard input, read a block at a time as its bytes arrive, so
// that a reader can look at what came before deciding to take more: endless
// input (a pipe, a device) is then refused without first being held whole.
// input_file-posix.cc and input_file-win32.cc implement it.
#ifndef BRINDLE_PLATFORM_INPUT_FILE_H_
#define BRINDLE_PLATFORM_INPUT_FILE_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace brindle {

class InputFile {
 public:
  InputFile() = default;
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Opens `path`, or takes standard input for "-". False, with the system's
  // reason in `error`, when it cannot be opened or is a directory.
  bool Open(const std::string& path, std::string& error);

  // Up to `size` bytes into `data`, as many as have arrived (at least one,
  // unless the input is at its end: then `got` is 0). False, with the
  // reason in `error`, when the read fails.
  bool Read(char* data, size_t size, size_t& got, std::string& error);

 private:
  intptr_t handle_ = -1;  // a descriptor
  bool standardInput_ = false;
};

}  // namespace brindle

#endif  // BRINDLE_PLATFORM_INPUT_FILE_H_
