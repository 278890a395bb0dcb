#include "history/process_pool.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace brindle::history {
namespace {

git_oid Id(size_t n) {
  git_oid id{};
  id.id[0] = static_cast<unsigned char>(n);
  id.id[1] = static_cast<unsigned char>(n >> 8);
  return id;
}

size_t Number(const git_oid& id) { return id.id[0] + 256u * id.id[1]; }

// The helpers the first one starts become this process's children, were
// they left behind, for ExpectNoChildren to find.
class ProcessPoolTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0); }
};

// No process of the pool outlives it: neither a helper nor a zombie.
void ExpectNoChildren() {
  errno = 0;
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

// Every blob comes back with its own counters, whichever process counted
// it, taken one or a run at a time; with one process the pool counts
// nothing and leaves it all to the caller, as it leaves the blobs beyond
// its capacity. A blob that cannot be read, or whose helper dies on it, is
// left not done, and the rest are still counted.
TEST_F(ProcessPoolTest, CountsEachBlobOnceOrLeavesItToTheCaller) {
  const pid_t parent = getpid();
  constexpr size_t kAll = ProcessPool::kCapacity;
  const struct {
    size_t processes;
    size_t blobs;
    size_t unreadable;  // a blob count returns false for (none: blobs)
    size_t fatal;       // a blob whose helper is killed (none: blobs)
    size_t run = 1;
    size_t capacity = kAll;
  } cases[] = {
      {1, 40, 40, 40},          {2, 0, 0, 0},       {2, 1, 1, 1},
      {2, 300, 300, 300},       {5, 300, 300, 300}, {5, 300, 17, 300},
      {3, 300, 300, 120},       {16, 3, 3, 3},      {4, 300, 300, 300, 64},
      {4, 300, 70, 130, 64},    {3, 7, 7, 7, 64},   {4, 300, 300, 300, 8, 250},
      {4, 300, 300, 300, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.processes << " processes, " << c.blobs
                                    << " blobs, runs of " << c.run << ", room for " << c.capacity);
    std::vector<PoolResult> results;
    {
      ProcessPool pool(
          c.processes,
          [&](const git_oid& id, Counters& out) {
            const size_t n = Number(id);
            if (n == c.fatal && getpid() != parent) kill(getpid(), SIGKILL);
            if (n == c.unreadable) return false;
            usleep(100);  // long enough to be still at it when the others are done
            out.TotalLines = static_cast<int64_t>(n) + 1;
            out.CodeChars = 7;
            return true;
          },
          c.capacity, c.run);
      for (size_t i = 0; i < c.blobs; ++i) EXPECT_EQ(pool.Add(Id(i)), i);
      results = pool.Finish();
      EXPECT_LE(pool.Taken(), c.blobs);
    }
    ASSERT_EQ(results.size(), c.blobs);
    for (size_t i = 0; i < c.blobs; ++i) {
      // A killed helper leaves the rest of its run too, unless the parent
      // takes the blob that kills helpers and counts it itself.
      const bool lost = c.fatal < c.blobs && i >= c.fatal && i / c.run == c.fatal / c.run;
      const bool expected = c.processes > 1 && i != c.unreadable && !lost && i < c.capacity;
      if (lost && results[i].done) continue;
      EXPECT_EQ(results[i].done, expected) << "blob " << i;
      if (results[i].done) {
        EXPECT_EQ(results[i].counts.TotalLines, static_cast<int64_t>(i) + 1);
        EXPECT_EQ(results[i].counts.CodeChars, 7);
      }
    }
    // Where the killed helper was the first, the ones it started are this
    // process's now, still counting: they end on their own.
    if (c.fatal < c.blobs) {
      while (waitpid(-1, nullptr, 0) > 0) {
      }
    }
    ExpectNoChildren();
  }
}

// A walk that ends in trouble drops the pool without finishing it: its
// helpers, asleep waiting for blobs or busy with one, stop and are reaped.
TEST_F(ProcessPoolTest, DroppedUnfinishedItStopsItsHelpers) {
  for (size_t blobs : {0, 1, 50}) {
    SCOPED_TRACE(blobs);
    {
      ProcessPool pool(4, [](const git_oid&, Counters& out) {
        usleep(1000);
        out.TotalLines = 1;
        return true;
      });
      for (size_t i = 0; i < blobs; ++i) pool.Add(Id(i));
    }
    ExpectNoChildren();
  }
}

// Helpers whose owner is killed, asleep waiting for blobs or with many
// still to count, end soon after it instead of waiting on for ever.
TEST_F(ProcessPoolTest, HelpersEndWithTheirOwner) {
  for (size_t blobs : {0, 5000}) {
    SCOPED_TRACE(blobs);
    const pid_t owner = fork();
    ASSERT_GE(owner, 0);
    if (owner == 0) {
      ProcessPool pool(4, [](const git_oid&, Counters& out) {
        usleep(1000);
        out.TotalLines = 1;
        return true;
      });
      for (size_t i = 0; i < blobs; ++i) pool.Add(Id(i));
      usleep(50 * 1000);  // the helpers asleep, or at work
      kill(getpid(), SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(waitpid(owner, &status, 0), owner);
    ASSERT_TRUE(WIFSIGNALED(status));
    // Its helpers are this process's now: each ends within seconds, where
    // the blobs alone would keep them for more.
    for (int tenths = 0; tenths < 100; ++tenths) {
      while (waitpid(-1, nullptr, WNOHANG) > 0) {
      }
      errno = 0;
      if (waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD) break;
      usleep(100 * 1000);
    }
    ExpectNoChildren();
  }
}

}  // namespace
}  // namespace brindle::history
