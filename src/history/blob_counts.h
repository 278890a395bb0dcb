// Counts every blob once by the walk's own line counter, in processes of
// its own where the system lets it fork them.
#ifndef BRINDLE_HISTORY_BLOB_COUNTS_H_
#define BRINDLE_HISTORY_BLOB_COUNTS_H_

#include <git2.h>

#include <vector>

#include "history/object_table.h"
#include "history/progress.h"
#include "history/workers.h"

namespace brindle::history {

// The order blobs are read in.
enum class BlobOrder {
  Walk,  // as the tree walk met them: close to the pack's own order
  Id,    // by object id, as a plain table would hand them out
};

// Counts one blob through `odb`; a blob the repository lacks is marked
// Missing.
void CountBlob(git_odb* odb, BlobInfo& blob);

// Counts `blobs` (in the walk's order) in `order`, read through `repo`, by
// as many processes as `workers` has threads: libgit2 serves the threads
// of one process from one cache of each pack behind one lock, where they
// queue. What the processes leave (a blob missing, a helper that failed,
// no fork to be had) the threads count. Each takes a run of neighbours at
// a time, so what one reads stays close in the pack. Call it while this
// process runs no thread but `progress`'s.
void CountBlobs(Workers& workers, git_repository* repo, std::vector<BlobInfo*> blobs,
                BlobOrder order, Progress& progress);

}  // namespace brindle::history

#endif  // BRINDLE_HISTORY_BLOB_COUNTS_H_
