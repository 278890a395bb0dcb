#include "history/object_table.h"

#include <algorithm>

namespace brindle::history {

TreeInfo* ObjectTable::InternTree(const git_oid& id, bool& made) {
  Shard& shard = ShardOf(id);
  std::lock_guard<std::mutex> hold(shard.Lock);
  auto [it, inserted] = shard.TreeIndex.try_emplace(id, nullptr);
  made = inserted;
  if (inserted) {
    shard.TreeStore.emplace_back();
    shard.TreeStore.back().Id = id;
    it->second = &shard.TreeStore.back();
    ++trees_;
  }
  return it->second;
}

BlobInfo* ObjectTable::InternBlob(const git_oid& id) {
  Shard& shard = ShardOf(id);
  std::lock_guard<std::mutex> hold(shard.Lock);
  auto [it, inserted] = shard.BlobIndex.try_emplace(id, nullptr);
  if (inserted) {
    shard.BlobStore.emplace_back();
    BlobInfo& blob = shard.BlobStore.back();
    blob.Id = id;
    blob.Seen = seen_++;
    it->second = &blob;
    ++blobs_;
  }
  return it->second;
}

BlobInfo* ObjectTable::FindBlob(const git_oid& id) {
  Shard& shard = ShardOf(id);
  std::lock_guard<std::mutex> hold(shard.Lock);
  auto it = shard.BlobIndex.find(id);
  return it == shard.BlobIndex.end() ? nullptr : it->second;
}

std::vector<BlobInfo*> ObjectTable::BlobsInWalkOrder() {
  std::vector<BlobInfo*> blobs;
  blobs.reserve(blobs_.load());
  for (Shard& shard : shards_) {
    std::lock_guard<std::mutex> hold(shard.Lock);
    for (BlobInfo& blob : shard.BlobStore) blobs.push_back(&blob);
  }
  std::sort(blobs.begin(), blobs.end(),
            [](const BlobInfo* a, const BlobInfo* b) { return a->Seen < b->Seen; });
  return blobs;
}

std::vector<TreeInfo*> ObjectTable::Trees() {
  std::vector<TreeInfo*> trees;
  trees.reserve(trees_.load());
  for (Shard& shard : shards_) {
    std::lock_guard<std::mutex> hold(shard.Lock);
    for (TreeInfo& tree : shard.TreeStore) trees.push_back(&tree);
  }
  return trees;
}

}  // namespace brindle::history
