#include "history/workers.h"

#include <system_error>
#include <thread>
#include <vector>

namespace brindle::history {

void Workers::Fail(Trouble error) {
  std::lock_guard<std::mutex> hold(lock_);
  if (!failure_) failure_ = std::move(error);
  stopped_ = true;
}

void Workers::Run(const std::function<void(git_repository*)>& work) {
  Share([&] {
    git_repository* repo = nullptr;
    const int rc =
        git_repository_open_ext(&repo, gitDir_.c_str(), GIT_REPOSITORY_OPEN_NO_SEARCH, nullptr);
    if (rc < 0) {
      Fail({"cannot open the repository again for a worker: " + GitReason()});
      return;
    }
    try {
      work(repo);
    } catch (...) {
      git_repository_free(repo);
      throw;
    }
    git_repository_free(repo);
  });
}

void Workers::Share(const std::function<void()>& work) {
  auto body = [&] {
    try {
      work();
    } catch (Trouble& error) {
      Fail(std::move(error));
    } catch (const std::bad_alloc&) {
      Fail({"out of memory"});
    }
  };
  std::vector<std::thread> threads;
  for (size_t i = 1; i < threads_; ++i) {
    // The work is shared out as it is taken, so the threads that did start,
    // this one at least, do all of it when the system will start no more.
    try {
      threads.emplace_back(body);
    } catch (const std::system_error&) {
      break;
    }
  }
  body();
  for (std::thread& thread : threads) thread.join();
  if (failure_) throw *failure_;
}

}  // namespace brindle::history
