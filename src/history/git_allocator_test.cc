#include "history/git_allocator.h"

#include <git2.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

namespace brindle::history {
namespace {

// The address space this process has mapped, from Linux's /proc.
rlim_t MappedBytes() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return 0;
  char line[256];
  long kilobytes = 0;
  while (std::fgets(line, sizeof line, status) != nullptr)
    if (std::sscanf(line, "VmSize: %ld kB", &kilobytes) == 1) break;
  std::fclose(status);
  return static_cast<rlim_t>(kilobytes) * 1024;
}

// Starts libgit2 with the allocator, leaves it a few MB of address space
// and makes object databases until there is no room for another.
[[noreturn]] void RunOutOfMemory() {
  git_libgit2_init();
  UseAllocatorThatStops();
  const rlimit limit{MappedBytes() + (rlim_t{4} << 20), RLIM_INFINITY};
  setrlimit(RLIMIT_AS, &limit);
  for (;;) {
    git_odb* odb = nullptr;
    if (git_odb_new(&odb) < 0) std::_Exit(3);  // the failure was let through
  }
}

// Memory that runs out inside libgit2 ends the run with one line and the
// status of trouble, not with libgit2 going on with a null pointer.
TEST(GitAllocator, MemoryGoneEndsTheRunWithOneLine) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers reserve more address space than the limit leaves";
#endif
  EXPECT_EXIT(RunOutOfMemory(), testing::ExitedWithCode(2), "^brindle-history: out of memory\n$");
}

}  // namespace
}  // namespace brindle::history
