// libgit2's memory, taken from the C library as its own allocator does,
// but where none is to be had the run ends with one line instead of going
// on: libgit2 does not check every allocation, and some of its paths crash
// on the null pointer (seen under ulimit -v while walking a history).
#ifndef BRINDLE_HISTORY_GIT_ALLOCATOR_H_
#define BRINDLE_HISTORY_GIT_ALLOCATOR_H_

namespace brindle::history {

// Makes it libgit2's allocator; call it once libgit2 is started, before
// anything is read. In this process a failed allocation says
// "brindle-history: out of memory" and exits with status 2; in a helper
// forked from it the helper ends with status 1, leaving its work to this
// process.
void UseAllocatorThatStops();

}  // namespace brindle::history

#endif  // BRINDLE_HISTORY_GIT_ALLOCATOR_H_
