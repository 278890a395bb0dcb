// Blobs counted by processes forked from this one while the walk goes on.
// libgit2 serves the threads of one process from one cache of each pack
// behind one lock, where they queue; processes share nothing but the
// pages of the pack and the few pages that hand them their work.
#ifndef BRINDLE_HISTORY_PROCESS_POOL_H_
#define BRINDLE_HISTORY_PROCESS_POOL_H_

#include <git2.h>

#include <cstddef>
#include <functional>
#include <vector>

#include "metrics/counters.h"

namespace brindle::history {

// One blob's result: its counters, if it was counted.
struct PoolResult {
  Counters counts;
  bool done = false;
};

class ProcessPool {
 public:
  // Returns false where the blob cannot be read.
  using Count = std::function<bool(const git_oid&, Counters&)>;

  // The most blobs the shared pages hold unless told, and at all: reserved,
  // not touched. The blobs added beyond are left to the caller.
  static constexpr size_t kCapacity = size_t{1} << 20;
  static constexpr size_t kMostCapacity = size_t{1} << 30;

  // Starts up to `processes - 1` helpers, forked now: create it while this
  // process runs one thread, with `count` ready to serve them. Each process
  // takes `run` neighbours at a time, which keeps what it reads close
  // together in the pack.
  ProcessPool(size_t processes, Count count, size_t capacity = kCapacity, size_t run = 1);
  // Helpers still at work (the walk ended in trouble) stop at their blob;
  // the first helper is reaped, which reaps the others.
  ~ProcessPool();
  ProcessPool(const ProcessPool&) = delete;
  ProcessPool& operator=(const ProcessPool&) = delete;

  // Hands the blob to the helpers; its results are at the index returned.
  size_t Add(const git_oid& id);

  // Every blob counted, this process helping. A blob not done is one that
  // could not be read, or one a helper left unfinished (it failed, was
  // killed, or the shared pages were full or not to be had): the caller
  // counts it itself and reports why it could not.
  std::vector<PoolResult> Finish();

  // About how many blobs the processes have taken so far, for a progress
  // line; callable from `count` in this process.
  size_t Taken() const;

  struct Shared;  // the pages the processes share

 private:
  void Stop(bool abandon);

  Count count_;
  Shared* shared_ = nullptr;
  size_t capacity_ = 0;
  size_t run_ = 1;
  size_t added_ = 0;
  int helper_ = 0;  // the process id of the first helper
  int done_ = -1;   // the reading end of the pipe the helpers close when done
  int alive_ = -1;  // the writing end of the pipe whose end tells them this one ended
  bool stopped_ = false;
};

}  // namespace brindle::history

#endif  // BRINDLE_HISTORY_PROCESS_POOL_H_
