// Worker threads that each read the repository through a git_repository of
// their own: libgit2 objects are not to be shared between threads, and one
// repository (with its object database) per thread is its safe form.
#ifndef BRINDLE_HISTORY_WORKERS_H_
#define BRINDLE_HISTORY_WORKERS_H_

#include <git2.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "history/repository.h"

namespace brindle::history {

class Workers {
 public:
  // `gitDir`: the repository's own directory (git_repository_path).
  Workers(std::string gitDir, size_t threads) : gitDir_(std::move(gitDir)), threads_(threads) {}

  // Runs `work(repo)` on every thread and waits for all. Trouble
  // thrown by one stops the others at their next Stopped() and is thrown
  // again here.
  void Run(const std::function<void(git_repository*)>& work);
  // Runs `work()` on every thread, for work that reads no repository.
  void Share(const std::function<void()>& work);

  // Records a failure; the first one wins.
  void Fail(Trouble error);
  bool Stopped() const { return stopped_.load(std::memory_order_relaxed); }
  size_t Threads() const { return threads_; }

 private:
  std::string gitDir_;
  size_t threads_;
  std::atomic<bool> stopped_{false};
  std::mutex lock_;
  std::optional<Trouble> failure_;
};

}  // namespace brindle::history

#endif  // BRINDLE_HISTORY_WORKERS_H_
