#include "history/process_pool.h"

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <new>
#include <type_traits>

namespace brindle::history {
namespace {

// The pages every process of the pool writes: the next item to take, then
// one slot an item, each written by the one process that took it.
struct Shared {
  std::atomic<size_t> next;
};
struct Slot {
  Counters counts;
  bool done;
};
static_assert(std::atomic<size_t>::is_always_lock_free, "a lock-free counter is shared");
static_assert(std::is_trivially_copyable_v<Counters>, "slots are plain memory");

void Work(Shared& shared, Slot* slots, size_t n,
          const std::function<bool(size_t, Counters&)>& count) {
  for (;;) {
    const size_t i = shared.next.fetch_add(1);
    if (i >= n) return;
    Counters counts;
    if (count(i, counts)) {
      slots[i].counts = counts;
      slots[i].done = true;
    }
  }
}

}  // namespace

std::vector<PoolResult> CountInProcesses(size_t n, size_t processes,
                                         const std::function<bool(size_t, Counters&)>& count) {
  std::vector<PoolResult> results(n);
  const size_t bytes = sizeof(Shared) + n * sizeof(Slot);
  void* pages = processes > 1 && n > 1 ? mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                                              MAP_SHARED | MAP_ANONYMOUS, -1, 0)
                                       : MAP_FAILED;
  if (pages == MAP_FAILED) {
    // One process, or no shared pages to be had: this one counts them all.
    for (size_t i = 0; i < n; ++i) results[i].done = count(i, results[i].counts);
    return results;
  }
  auto* shared = new (pages) Shared{{0}};
  auto* slots = reinterpret_cast<Slot*>(static_cast<char*>(pages) + sizeof(Shared));
  for (size_t i = 0; i < n; ++i) new (&slots[i]) Slot{Counters(), false};

  std::vector<pid_t> helpers;
  for (size_t p = 1; p < processes && p < n; ++p) {
    const pid_t pid = fork();
    if (pid < 0) break;  // the processes started take the rest
    if (pid == 0) {
      // A helper ends without the parent's exit handlers and buffers: what
      // it has to say is in the shared slots.
      int status = 0;
      try {
        Work(*shared, slots, n, count);
      } catch (...) {
        status = 1;
      }
      _exit(status);
    }
    helpers.push_back(pid);
  }
  Work(*shared, slots, n, count);
  for (pid_t pid : helpers) {
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  // Each helper has ended: everything it wrote is here to read.
  for (size_t i = 0; i < n; ++i) {
    if (slots[i].done) results[i] = PoolResult{slots[i].counts, true};
  }
  munmap(pages, bytes);
  return results;
}

}  // namespace brindle::history
