/*
 * Builds a one-line status from atomic counters and redraws it on standard error from a background
 * thread. Between draws the thread sleeps on a condition variable; the lock it holds while drawing
 * also guards the phase's start time and the stop flag. Suspend joins the thread and Resume starts
 * another, and the destructor suspends before it blanks the line.
 */
#include "history/progress.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <system_error>

#include "platform/platform.h"

namespace brindle::history {
namespace {

constexpr auto kRedraw = std::chrono::milliseconds(250);

// Assumes the rest goes at the average pace so far: 100 of 400 in 10 s gives 10 * 300 / 100 = 30
// s. Empty in the first second, with nothing left, or with nothing done, which would divide by
// zero.
std::string TimeLeft(double done, double total, double seconds) {
  if (done <= 0 || total <= done || seconds < 1) return "";
  const long left = std::lround(seconds * (total - done) / done);
  if (left >= 60)
    return ", " + std::to_string(left / 60) + " min " + std::to_string(left % 60) + " s left";
  return ", " + std::to_string(left) + " s left";
}

}  // namespace

std::string ProgressLine(const ProgressCounts& counts, double phaseSeconds) {
  // The counters are loaded one by one, so a line may mix slightly different moments.
  const size_t commits = counts.Commits.load();
  const size_t commitsDone = counts.CommitsDone.load();
  const size_t trees = counts.Trees.load();
  const size_t blobs = counts.Blobs.load();
  const size_t blobsDone = counts.BlobsDone.load();
  std::string line = "brindle-history: ";
  switch (counts.Phase.load()) {
    case 0:
      // The walk tells how many there are only once it has them all; the
      // trees may be read meanwhile.
      line += "walking the commits, " + std::to_string(commits) + " so far";
      if (trees > 0)
        line += ", trees " + std::to_string(trees) + ", blobs " + std::to_string(blobs);
      break;
    case 1:
      line += "commits " + std::to_string(commits) + ", trees " + std::to_string(trees) +
              ", blobs " + std::to_string(blobs);
      break;
    case 2:
      line += "commits " + std::to_string(commits) + ", trees " + std::to_string(trees) +
              ", blobs " + std::to_string(blobsDone) + "/" + std::to_string(blobs) +
              TimeLeft(static_cast<double>(blobsDone), static_cast<double>(blobs), phaseSeconds);
      break;
    default:
      line +=
          "commits " + std::to_string(commitsDone) + "/" + std::to_string(commits) + ", trees " +
          std::to_string(trees) + ", blobs " + std::to_string(blobs) +
          TimeLeft(static_cast<double>(commitsDone), static_cast<double>(commits), phaseSeconds);
      break;
  }
  return line;
}

Progress::Progress(bool shown) : shown_(shown), phaseStart_(std::chrono::steady_clock::now()) {
  Resume();
}

void Progress::Resume() {
  if (!shown_ || ticker_.joinable()) return;
  // Reset before the thread starts: left true by an earlier Suspend, it would end the new thread
  // at its first check.
  done_ = false;
  try {
    ticker_ = std::thread([this] {
      std::unique_lock<std::mutex> hold(lock_);
      // A timeout with done_ still false draws; a notification with done_ true ends the loop
      // without waiting out the interval.
      while (!wake_.wait_for(hold, kRedraw, [this] { return done_; })) {
        // A line not drawn for want of memory is drawn at the next tick.
        try {
          Draw();
        } catch (const std::bad_alloc&) {
        }
      }
    });
  } catch (const std::system_error&) {
  }
}

void Progress::Suspend() {
  if (!ticker_.joinable()) return;
  {
    // The lock is released before the join, since the ticker needs it to wake and see done_.
    std::lock_guard<std::mutex> hold(lock_);
    done_ = true;
  }
  wake_.notify_all();
  ticker_.join();
}

Progress::~Progress() {
  if (!shown_) return;
  Suspend();
  const std::string clear = "\r" + std::string(lastWidth_, ' ') + "\r";
  WriteStderr(clear.data(), clear.size());
}

void Progress::StartPhase(int phase) {
  // Draw takes the same lock, so it can't time a new phase from the old start.
  std::lock_guard<std::mutex> hold(lock_);
  counts_.Phase = phase;
  phaseStart_ = std::chrono::steady_clock::now();
}

// Called with lock_ held.
void Progress::Draw() {
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - phaseStart_).count();
  std::string line = ProgressLine(counts_, seconds);
  const size_t width = line.size();
  // Spaces cover the tail of a longer previous line: 52 characters after 60 get 8. The width kept
  // is the unpadded one.
  if (width < lastWidth_) line.append(lastWidth_ - width, ' ');
  lastWidth_ = width;
  line.insert(line.begin(), '\r');
  WriteStderr(line.data(), line.size());
}

}  // namespace brindle::history
