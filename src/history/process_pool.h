// Counting spread over processes forked from this one. libgit2 serves the
// threads of one process from one cache of each pack behind one lock, where
// they queue; processes share nothing but the pages of the pack.
#ifndef BRINDLE_HISTORY_PROCESS_POOL_H_
#define BRINDLE_HISTORY_PROCESS_POOL_H_

#include <cstddef>
#include <functional>
#include <vector>

#include "metrics/counters.h"

namespace brindle::history {

// One item's result: its counters, if it was counted.
struct PoolResult {
  Counters counts;
  bool done = false;
};

// Calls `count(i, counters)` for every i in [0, n), in this process and in
// up to `processes - 1` helpers forked from it, each taking the next item
// not yet taken. `count` returns false where it cannot count the item; that
// item, like any a helper left unfinished (it failed, was killed, or could
// not be started), is left not done, for the caller to count itself and
// report why it could not. Call it while this process runs one thread.
std::vector<PoolResult> CountInProcesses(size_t n, size_t processes,
                                         const std::function<bool(size_t, Counters&)>& count);

}  // namespace brindle::history

#endif  // BRINDLE_HISTORY_PROCESS_POOL_H_
