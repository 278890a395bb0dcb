#include "history/process_pool.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace brindle::history {
namespace {

// Set in `published` when no more blobs come.
constexpr uint32_t kClosed = uint32_t{1} << 31;
static_assert(ProcessPool::kMostCapacity < kClosed, "a count and the closed bit share one word");

struct Slot {
  git_oid id;
  Counters counts;
  std::atomic<bool> done;  // set once `counts` is written
};

void Reap(pid_t pid) {
  int status;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

// Sleeps while `word` holds `seen`, for a fifth of a second at most, so
// that a helper looks now and then whether the pool's owner is still there.
void Wait(std::atomic<uint32_t>& word, uint32_t seen) {
  const timespec most{0, 200L * 1000 * 1000};
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT, seen, &most, nullptr, 0);
}

// Whether the process that made the pool has ended: it holds the only
// writing end of the pipe `alive` reads (-1: this is that process), which
// the system closes when it ends, however it ends.
bool OwnerGone(int alive) {
  if (alive < 0) return false;
  pollfd end{alive, POLLIN, 0};
  return poll(&end, 1, 0) > 0;
}

void WakeAll(std::atomic<uint32_t>& word) {
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

}  // namespace

// The pages every process of the pool shares (a new mapping: zeroes).
struct ProcessPool::Shared {
  std::atomic<size_t> next;         // the next blob to take
  std::atomic<uint32_t> published;  // blobs handed over, and kClosed
  std::atomic<uint32_t> waiting;    // helpers asleep on `published`
  std::atomic<bool> abandon;

  // The pool's capacity of them, after the words above.
  Slot* Slots() { return reinterpret_cast<Slot*>(reinterpret_cast<char*>(this) + sizeof(Shared)); }

  // Takes and counts blobs, `run` at a time, until none is left, the pool
  // is abandoned or its owner has ended (`alive`, see OwnerGone).
  void Work(const Count& count, size_t run, int alive) {
    while (!abandon.load() && !OwnerGone(alive)) {
      const size_t first = next.fetch_add(run);
      for (size_t i = first; i < first + run; ++i) {
        if (i > first && abandon.load()) return;
        for (;;) {
          const uint32_t word = published.load();
          if (i < (word & ~kClosed)) break;
          if (word & kClosed) return;
          waiting.fetch_add(1);
          Wait(published, word);
          waiting.fetch_sub(1);
          if (OwnerGone(alive)) return;
        }
        Slot& slot = Slots()[i];
        if (count(slot.id, slot.counts)) slot.done.store(true, std::memory_order_release);
      }
    }
  }
};
static_assert(sizeof(ProcessPool::Shared) % alignof(Slot) == 0, "the slots follow aligned");
static_assert(std::atomic<uint32_t>::is_always_lock_free &&
                  sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) &&
                  std::atomic<size_t>::is_always_lock_free &&
                  std::atomic<bool>::is_always_lock_free,
              "the shared words are plain, lock-free memory");

ProcessPool::ProcessPool(size_t processes, Count count, size_t capacity, size_t run)
    : count_(std::move(count)), run_(run < 1 ? 1 : run) {
  capacity = std::min(capacity, kMostCapacity);
  if (processes < 2 || capacity == 0) return;
  const size_t bytes = sizeof(Shared) + capacity * sizeof(Slot);
  void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                     MAP_SHARED | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (pages == MAP_FAILED) return;  // this process counts every blob
  shared_ = new (pages) Shared{};
  capacity_ = capacity;
  // Every helper holds the writing end of `done` until it has counted its
  // last blob, and the system closes it for one that dies: the end of file
  // there tells that the slots are final, without waiting for the helpers
  // to end.
  int done[2];
  if (pipe2(done, O_CLOEXEC) < 0) return;  // this process counts every blob
  // Helpers whose owner is killed, or crashes, stop instead of waiting for
  // blobs that never come.
  int alive[2];
  if (pipe2(alive, O_CLOEXEC) < 0) {
    close(done[0]);
    close(done[1]);
    return;  // this process counts every blob
  }
  // This process starts one helper, which starts the others: each start
  // copies this process's page tables, time the walk needs.
  const pid_t first = fork();
  if (first != 0) {
    close(done[1]);
    close(alive[0]);
    if (first < 0) {
      close(done[0]);  // this process counts every blob
      close(alive[1]);
    } else {
      helper_ = first;
      done_ = done[0];
      alive_ = alive[1];
    }
    return;
  }
  close(done[0]);
  close(alive[1]);
  std::vector<pid_t> others;
  for (size_t p = 2; p < processes; ++p) {
    const pid_t pid = fork();
    if (pid < 0) break;  // the ones started take the blobs
    if (pid == 0) {
      others.clear();
      break;
    }
    others.push_back(pid);
  }
  // A helper ends without this process's exit handlers and buffers: what
  // it has to say is in the shared slots. The first one reaps the others.
  int status = 0;
  try {
    shared_->Work(count_, run_, alive[0]);
  } catch (...) {
    status = 1;
  }
  close(done[1]);
  for (pid_t pid : others) Reap(pid);
  _exit(status);
}

ProcessPool::~ProcessPool() {
  Stop(true);
  if (alive_ >= 0) close(alive_);
  if (helper_ > 0) Reap(helper_);
  if (shared_) munmap(shared_, sizeof(Shared) + capacity_ * sizeof(Slot));
}

size_t ProcessPool::Add(const git_oid& id) {
  const size_t index = added_++;
  if (index < capacity_) {
    git_oid_cpy(&(new (&shared_->Slots()[index]) Slot{})->id, &id);
    shared_->published.store(static_cast<uint32_t>(index + 1));
    // A helper waits for a whole run: woken for less, it would only sleep
    // again, and every helper woken for every blob is a storm.
    if ((index + 1) % run_ == 0 && shared_->waiting.load() > 0) WakeAll(shared_->published);
  }
  return index;
}

std::vector<PoolResult> ProcessPool::Finish() {
  Stop(false);
  std::vector<PoolResult> results(added_);
  for (size_t i = 0; i < added_ && i < capacity_; ++i) {
    const Slot& slot = shared_->Slots()[i];
    if (slot.done.load(std::memory_order_acquire)) results[i] = PoolResult{slot.counts, true};
  }
  return results;
}

size_t ProcessPool::Taken() const {
  return shared_ ? std::min(shared_->next.load(std::memory_order_relaxed), added_) : 0;
}

void ProcessPool::Stop(bool abandon) {
  if (!shared_ || stopped_) return;
  stopped_ = true;
  if (abandon) shared_->abandon.store(true);
  shared_->published.fetch_or(kClosed);
  WakeAll(shared_->published);
  if (!abandon) shared_->Work(count_, run_, -1);
  if (done_ >= 0) {
    for (;;) {
      char byte;
      const ssize_t got = read(done_, &byte, 1);
      if (got == 0 || (got < 0 && errno != EINTR)) break;
    }
    close(done_);
    done_ = -1;
  }
}

}  // namespace brindle::history
