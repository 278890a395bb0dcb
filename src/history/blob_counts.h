// Counts every blob once, on worker threads, by the walk's own line counter.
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

// Counts `blobs` (in the walk's order) in `order`. Each worker takes a run
// of neighbours at a time, so what one reads stays close in the pack.
void CountBlobs(Workers& workers, std::vector<BlobInfo*> blobs, BlobOrder order,
                ProgressCounts& progress);

}  // namespace brindle::history

#endif  // BRINDLE_HISTORY_BLOB_COUNTS_H_
