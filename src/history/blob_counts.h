// Counts every blob once by the walk's own line counter, in processes of
// its own where the system lets it fork them.
#ifndef BRINDLE_HISTORY_BLOB_COUNTS_H_
#define BRINDLE_HISTORY_BLOB_COUNTS_H_

#include <git2.h>

#include <cstddef>
#include <optional>
#include <vector>

#include "history/object_table.h"
#include "history/process_pool.h"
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

// Blobs counted by processes forked for them, while the trees are still
// being read: libgit2 serves the threads of one process from one cache of
// each pack behind one lock, where they queue. What the processes leave (a
// blob missing, a helper that failed, no fork to be had) threads count.
class BlobCounter {
 public:
  // Forks `processes - 1` helpers that read through `repo`: make it while
  // this process runs no thread but `progress`'s.
  BlobCounter(git_repository* repo, size_t processes, Progress& progress);
  ~BlobCounter();
  BlobCounter(const BlobCounter&) = delete;
  BlobCounter& operator=(const BlobCounter&) = delete;

  // Hands a blob to the helpers; one caller at a time.
  void Add(const BlobInfo& blob);

  // Every blob counted: `blobs`, the ones added in the order added, get
  // their counts or are marked Missing, the rest counted on the threads of
  // `workers`. Throws Trouble where a blob cannot be read.
  void Finish(Workers& workers, const std::vector<BlobInfo*>& blobs);

 private:
  git_odb* odb_ = nullptr;
  Progress& progress_;
  std::optional<ProcessPool> pool_;
  // Set in this process once the helpers are forked: they never see it.
  bool forked_ = false;
};

// Counts `blobs` (in the walk's order) in `order`, in processes as
// BlobCounter does, once every tree is read.
void CountBlobs(Workers& workers, git_repository* repo, std::vector<BlobInfo*> blobs,
                BlobOrder order, Progress& progress);

}  // namespace brindle::history

#endif  // BRINDLE_HISTORY_BLOB_COUNTS_H_
