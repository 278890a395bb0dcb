/*
 * Gives libgit2 allocation functions that end the process instead of returning null. Each takes
 * its block from the C library and passes it through Checked, which calls Stop on failure;
 * UseAllocatorThatStops records the process and installs the table.
 */
#include "history/git_allocator.h"

#include <git2.h>
#include <git2/sys/alloc.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace brindle::history {
namespace {

// A forked helper inherits this value but has another process id, which is how Stop tells the two
// apart.
pid_t owner = 0;  // the process that installed the allocator

[[noreturn]] void Stop() {
  if (getpid() == owner) {
    static const char kLine[] = "brindle-history: out of memory\n";
    // One write, unbuffered: nothing here may allocate.
    if (write(2, kLine, sizeof kLine - 1) < 0) {
    }
    // Unlike exit, _exit runs no exit handlers and flushes no stdio buffers.
    _exit(2);
  }
  _exit(1);
}

void* Checked(void* block, size_t bytes) {
  // The C library may return null for zero bytes, and that is no failure.
  if (block == nullptr && bytes > 0) Stop();
  return block;
}

// The byte count of `count` elements of `size`, or Stop where it overflows.
size_t Product(size_t count, size_t size) {
  size_t bytes = 0;
  if (__builtin_mul_overflow(count, size, &bytes)) Stop();
  return bytes;
}

char* Copy(const char* from, size_t length) {
  char* to = static_cast<char*>(Checked(std::malloc(length + 1), length + 1));
  std::memcpy(to, from, length);
  to[length] = '\0';
  return to;
}

void* Malloc(size_t n, const char*, int) { return Checked(std::malloc(n), n); }
void* Calloc(size_t count, size_t size, const char*, int) {
  return Checked(std::calloc(count, size), Product(count, size));
}
char* Strdup(const char* str, const char*, int) { return Copy(str, std::strlen(str)); }
// Stops at a null byte before `n`, whereas Substrdup copies exactly `n` bytes.
char* Strndup(const char* str, size_t n, const char*, int) { return Copy(str, strnlen(str, n)); }
char* Substrdup(const char* str, size_t n, const char*, int) { return Copy(str, n); }
void* Realloc(void* block, size_t n, const char*, int) {
  return Checked(std::realloc(block, n), n);
}
void* ReallocArray(void* block, size_t count, size_t size, const char*, int) {
  const size_t bytes = Product(count, size);
  return Checked(std::realloc(block, bytes), bytes);
}
void* MallocArray(size_t count, size_t size, const char*, int) {
  const size_t bytes = Product(count, size);
  return Checked(std::malloc(bytes), bytes);
}
void Free(void* block) { std::free(block); }

// The order must be that of git_allocator's fields.
git_allocator allocator = {Malloc,  Calloc,       Strdup,      Strndup, Substrdup,
                           Realloc, ReallocArray, MallocArray, Free};

}  // namespace

void UseAllocatorThatStops() {
  // Set before the allocator is installed, so that Stop already knows this process.
  owner = getpid();
  git_libgit2_opts(GIT_OPT_SET_ALLOCATOR, &allocator);
}

}  // namespace brindle::history
