#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/input_file.h"

namespace brindle {
namespace {

FILE* File(intptr_t handle) { return reinterpret_cast<FILE*>(handle); }

}  // namespace

InputFile::~InputFile() {
  if (handle_ != -1 && !standardInput_) std::fclose(File(handle_));
}

bool InputFile::Open(const std::string& path, std::string& error) {
  standardInput_ = path == "-";
  // Binary, so that CR LF stays as written and a Ctrl-Z does not end the text.
  if (standardInput_) _setmode(_fileno(stdin), _O_BINARY);
  FILE* file = standardInput_ ? stdin : std::fopen(path.c_str(), "rb");
  if (!file) {
    error = std::strerror(errno);
    return false;
  }
  handle_ = reinterpret_cast<intptr_t>(file);
  return true;
}

bool InputFile::Read(char* data, size_t size, size_t& got, std::string& error) {
  // The C library's stream reads a console and a pipe alike; it waits for a
  // whole block or the end, which only makes the blocks of a pipe larger.
  got = std::fread(data, 1, size, File(handle_));
  if (got == 0 && std::ferror(File(handle_))) {
    error = std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace brindle
