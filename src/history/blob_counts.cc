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

// The most blobs handed to the helpers, some 4 million (git/git's whole
// history has 86,669): 320 MB of shared pages reserved, of which only
// those used are touched. A history with more has the rest counted on
// threads.
constexpr size_t kCapacity = size_t{1} << 22;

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

BlobCounter::BlobCounter(git_repository* repo, size_t processes, Progress& progress)
    : progress_(progress) {
  if (git_repository_odb(&odb_, repo) < 0)
    throw Trouble{"cannot open the object database: " + GitReason()};
  progress.Suspend();
  try {
    pool_.emplace(
        processes,
        [this](const git_oid& id, Counters& out) {
          // In this process the line follows what all have taken.
          if (forked_) progress_.Counts().BlobsDone = pool_->Taken();
          return CountBytes(odb_, id, out) == 0;
        },
        kCapacity, kRun);
  } catch (...) {
    progress.Resume();
    git_odb_free(odb_);
    throw;
  }
  forked_ = true;
  progress.Resume();
}

BlobCounter::~BlobCounter() {
  pool_.reset();
  git_odb_free(odb_);
}

void BlobCounter::Add(const BlobInfo& blob) { pool_->Add(blob.Id); }

void BlobCounter::Finish(Workers& workers, const std::vector<BlobInfo*>& blobs) {
  const std::vector<PoolResult> results = pool_->Finish();
  std::vector<BlobInfo*> left;
  for (size_t i = 0; i < blobs.size(); ++i) {
    if (i < results.size() && results[i].done) {
      blobs[i]->Counts = results[i].counts;
    } else {
      left.push_back(blobs[i]);
    }
  }
  ProgressCounts& counts = progress_.Counts();
  counts.BlobsDone = blobs.size() - left.size();
  CountOnThreads(workers, left, counts);
}

void CountBlobs(Workers& workers, git_repository* repo, std::vector<BlobInfo*> blobs,
                BlobOrder order, Progress& progress) {
  if (order == BlobOrder::Id) {
    std::sort(blobs.begin(), blobs.end(),
              [](const BlobInfo* a, const BlobInfo* b) { return git_oid_cmp(&a->Id, &b->Id) < 0; });
  }
  BlobCounter counter(repo, workers.Threads(), progress);
  for (const BlobInfo* blob : blobs) counter.Add(*blob);
  counter.Finish(workers, blobs);
}

}  // namespace brindle::history
