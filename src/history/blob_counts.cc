#include "history/blob_counts.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "counting/counting.h"

namespace brindle::history {
namespace {

// Blobs a worker takes at once: enough that taking them costs nothing,
// few enough that the workers end together.
constexpr size_t kRun = 64;

}  // namespace

void CountBlob(git_odb* odb, BlobInfo& blob) {
  git_odb_object* object = nullptr;
  const int rc = git_odb_read(&object, odb, &blob.Id);
  if (rc == GIT_ENOTFOUND) {
    blob.Missing = true;
    return;
  }
  if (rc < 0) ThrowReadFailure(rc, blob.Id, "", "the history");
  Counters counts;
  LineCounter counter(counts);
  counter.ReadBlock(static_cast<const char*>(git_odb_object_data(object)),
                    git_odb_object_size(object));
  counter.Finish();
  blob.Counts = counts;
  git_odb_object_free(object);
}

void CountBlobs(Workers& workers, std::vector<BlobInfo*> blobs, BlobOrder order,
                ProgressCounts& progress) {
  if (order == BlobOrder::Id) {
    std::sort(blobs.begin(), blobs.end(),
              [](const BlobInfo* a, const BlobInfo* b) { return git_oid_cmp(&a->Id, &b->Id) < 0; });
  }
  std::atomic<size_t> next{0};
  workers.Run([&](git_repository* repo) {
    git_odb* odb = nullptr;
    const int rc = git_repository_odb(&odb, repo);
    if (rc < 0) throw Trouble{"cannot open the object database: " + GitReason()};
    try {
      while (!workers.Stopped()) {
        const size_t first = next.fetch_add(kRun);
        if (first >= blobs.size()) break;
        const size_t last = std::min(blobs.size(), first + kRun);
        for (size_t i = first; i < last; ++i) CountBlob(odb, *blobs[i]);
        progress.BlobsDone += last - first;
      }
    } catch (...) {
      git_odb_free(odb);
      throw;
    }
    git_odb_free(odb);
  });
}

}  // namespace brindle::history
