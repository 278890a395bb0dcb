/*
 * Compares the text ProgressLine returns with exact expected strings across the four phases,
 * setting the counters directly and passing the elapsed time in, so no clock, thread or terminal
 * takes part.
 */
#include "history/progress.h"

#include <gtest/gtest.h>

#include <string>

namespace brindle::history {
namespace {

TEST(ProgressLine, EachPhaseWithTheTimeLeftWhereItIsKnown) {
  const struct {
    int phase;
    size_t commits, commitsDone, trees, blobs, blobsDone;
    // Seconds spent in the phase. With 10 of 400 blobs done in 10 s, 10 * 390 / 10 = 390 s remain,
    // printed as 6 min 30 s; 0.5 s is too short for an estimate.
    double seconds;
    const char* line;
  } cases[] = {
      {0, 0, 0, 0, 0, 0, 0.5, "brindle-history: walking the commits, 0 so far"},
      {0, 1200, 0, 70, 300, 0, 1,
       "brindle-history: walking the commits, 1200 so far, trees 70, blobs 300"},
      {1, 500, 0, 70, 300, 0, 3, "brindle-history: commits 500, trees 70, blobs 300"},
      // A quarter of the blobs in 10 s: 30 s to go.
      {2, 500, 0, 90, 400, 100, 10,
       "brindle-history: commits 500, trees 90, blobs 100/400, 30 s left"},
      {2, 500, 0, 90, 400, 10, 10,
       "brindle-history: commits 500, trees 90, blobs 10/400, 6 min 30 s left"},
      // Too early to tell, or nothing to go.
      {2, 500, 0, 90, 400, 0, 10, "brindle-history: commits 500, trees 90, blobs 0/400"},
      {2, 500, 0, 90, 400, 200, 0.5, "brindle-history: commits 500, trees 90, blobs 200/400"},
      {3, 500, 250, 90, 400, 400, 2,
       "brindle-history: commits 250/500, trees 90, blobs 400, 2 s left"},
      {3, 500, 500, 90, 400, 400, 2, "brindle-history: commits 500/500, trees 90, blobs 400"},
  };
  for (const auto& c : cases) {
    // Fresh counters for each case, so no value carries over from the one before.
    ProgressCounts counts;
    counts.Phase = c.phase;
    counts.Commits = c.commits;
    counts.CommitsDone = c.commitsDone;
    counts.Trees = c.trees;
    counts.Blobs = c.blobs;
    counts.BlobsDone = c.blobsDone;
    EXPECT_EQ(ProgressLine(counts, c.seconds), c.line);
  }
}

}  // namespace
}  // namespace brindle::history
