#include "history/blob_counts.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "counting/counting.h"
#include "history/process_pool.h"

namespace brindle::history {
namespace {

// Blobs a worker takes at once: enough that taking them costs nothing,
// few enough that the workers end together.
constexpr size_t kRun = 64;

struct Odb {
  git_odb* odb = nullptr;
  ~Odb() { git_odb_free(odb); }
};

// The counters of the blob `id`; libgit2's status of reading it.
int CountBytes(git_odb* odb, const git_oid& id, Counters& out) {
  git_odb_object* object = nullptr;
  if (const int rc = git_odb_read(&object, odb, &id); rc < 0) return rc;
  Counters counts;
  LineCounter counter(counts);
  counter.ReadBlock(static_cast<const char*>(git_odb_object_data(object)),
                    git_odb_object_size(object));
  counter.Finish();
  out = counts;
  git_odb_object_free(object);
  return 0;
}

// The blobs the processes could not count, by the threads.
void CountOnThreads(Workers& workers, const std::vector<BlobInfo*>& blobs,
                    ProgressCounts& progress) {
  std::atomic<size_t> next{0};
  workers.Run([&](git_repository* repo) {
    Odb odb;
    const int rc = git_repository_odb(&odb.odb, repo);
    if (rc < 0) throw Trouble{"cannot open the object database: " + GitReason()};
    while (!workers.Stopped()) {
      const size_t first = next.fetch_add(kRun);
      if (first >= blobs.size()) break;
      const size_t last = std::min(blobs.size(), first + kRun);
      for (size_t i = first; i < last; ++i) CountBlob(odb.odb, *blobs[i]);
      progress.BlobsDone += last - first;
    }
  });
}

}  // namespace

void CountBlob(git_odb* odb, BlobInfo& blob) {
  const int rc = CountBytes(odb, blob.Id, blob.Counts);
  if (rc == GIT_ENOTFOUND) {
    blob.Missing = true;
    return;
  }
  if (rc < 0) ThrowReadFailure(rc, blob.Id, "", "the history");
}

void CountBlobs(Workers& workers, git_repository* repo, std::vector<BlobInfo*> blobs,
                BlobOrder order, Progress& progress) {
  if (order == BlobOrder::Id) {
    std::sort(blobs.begin(), blobs.end(),
              [](const BlobInfo* a, const BlobInfo* b) { return git_oid_cmp(&a->Id, &b->Id) < 0; });
  }
  ProgressCounts& counts = progress.Counts();
  Odb odb;
  if (git_repository_odb(&odb.odb, repo) < 0)
    throw Trouble{"cannot open the object database: " + GitReason()};
  std::vector<PoolResult> results;
  {
    const ProcessPool* self = nullptr;
    progress.Suspend();
    ProcessPool pool(
        workers.Threads(),
        [&](const git_oid& id, Counters& out) {
          // In this process the line follows what all have taken; in a
          // helper it writes to the helper's own copy, which nobody reads.
          if (self != nullptr) counts.BlobsDone = self->Taken();
          return CountBytes(odb.odb, id, out) == 0;
        },
        blobs.size(), kRun);
    self = &pool;
    progress.Resume();
    for (const BlobInfo* blob : blobs) pool.Add(blob->Id);
    results = pool.Finish();
  }
  std::vector<BlobInfo*> left;
  for (size_t i = 0; i < blobs.size(); ++i) {
    if (results[i].done) {
      blobs[i]->Counts = results[i].counts;
    } else {
      left.push_back(blobs[i]);
    }
  }
  counts.BlobsDone = blobs.size() - left.size();
  CountOnThreads(workers, left, counts);
}

}  // namespace brindle::history
