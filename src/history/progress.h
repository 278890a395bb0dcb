// The progress line on standard error: redrawn a few times a second while
// standard error is a terminal, never written otherwise.
#ifndef BRINDLE_HISTORY_PROGRESS_H_
#define BRINDLE_HISTORY_PROGRESS_H_

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

namespace brindle::history {

struct ProgressCounts {
  std::atomic<size_t> Commits{0};
  std::atomic<size_t> CommitsDone{0};
  std::atomic<size_t> Trees{0};
  std::atomic<size_t> Blobs{0};  // known so far
  std::atomic<size_t> BlobsDone{0};
  std::atomic<int> Phase{0};  // 0 commits, 1 trees, 2 blobs, 3 series
};

// The line for the counts after `elapsed` seconds of their phase.
std::string ProgressLine(const ProgressCounts& counts, double phaseSeconds);

class Progress {
 public:
  explicit Progress(bool shown);
  ~Progress();  // clears the line
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  ProgressCounts& Counts() { return counts_; }
  void StartPhase(int phase);
  // Stops the thread that redraws the line, and starts it again: a process
  // forks helpers while it runs one thread. Where the system will start no
  // thread, the line is not drawn.
  void Suspend();
  void Resume();

 private:
  void Draw();

  ProgressCounts counts_;
  bool shown_;
  std::mutex lock_;
  std::condition_variable wake_;
  bool done_ = false;
  std::chrono::steady_clock::time_point phaseStart_;
  size_t lastWidth_ = 0;
  std::thread ticker_;
};

}  // namespace brindle::history

#endif  // BRINDLE_HISTORY_PROGRESS_H_
