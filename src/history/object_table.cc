/*
 * Keeps one entry for each distinct id or name, behind two levels of lookup. LocalTable tries its
 * own maps first and asks the shared ObjectTable on a miss, which finds or makes the entry under
 * one shard's lock; the answer then stays in the local map. Making a blob takes numberLock_ while
 * its shard's lock is held, so code holding numberLock_ must not go on to lock a shard.
 */
#include "history/object_table.h"

#include <algorithm>

#include "platform/platform.h"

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
    it->second = &blob;
    ++blobs_;
    // Numbered in the order met, so a blob's number is its place in it.
    std::lock_guard<std::mutex> numbering(numberLock_);
    blob.Seen = blobsByNumber_.size();
    blobsByNumber_.push_back(&blob);
    // Runs with the shard's lock and numberLock_ both held, so a hook that interns a blob or calls
    // BlobsInWalkOrder can deadlock.
    if (onNewBlob_) onNewBlob_(blob);
  }
  return it->second;
}

const std::string* ObjectTable::InternName(std::string_view name) {
  Shard& shard = shards_[std::hash<std::string_view>()(name) % kShards];
  std::lock_guard<std::mutex> hold(shard.Lock);
  return &*shard.Names.emplace(name).first;
}

LinkInfo* ObjectTable::MakeLink(uint32_t& number) {
  std::lock_guard<std::mutex> hold(numberLock_);
  // The size before adding is the link's place: the third link gets 2 with the top bit set,
  // 0x80000002.
  number = static_cast<uint32_t>(links_.size()) | kLinkBit;
  links_.emplace_back();
  return &links_.back();
}

BlobInfo* ObjectTable::FindBlob(const git_oid& id) {
  Shard& shard = ShardOf(id);
  std::lock_guard<std::mutex> hold(shard.Lock);
  auto it = shard.BlobIndex.find(id);
  return it == shard.BlobIndex.end() ? nullptr : it->second;
}

std::vector<BlobInfo*> ObjectTable::BlobsInWalkOrder() {
  std::lock_guard<std::mutex> hold(numberLock_);
  return blobsByNumber_;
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

TreeInfo* LocalTable::InternTree(const git_oid& id, bool& made) {
  // A tree in the local map is never new. On a miss the table decides, and of all the workers that
  // ask for an id just one is told true.
  made = false;
  auto it = trees_.find(id);
  if (it != trees_.end()) return it->second;
  TreeInfo* tree = table_.InternTree(id, made);
  trees_.emplace(id, tree);
  return tree;
}

uint32_t LocalTable::InternBlob(const git_oid& id) {
  auto it = blobs_.find(id);
  if (it != blobs_.end()) return it->second;
  const uint32_t number = table_.NumberOf(*table_.InternBlob(id));
  blobs_.emplace(id, number);
  return number;
}

const std::string* LocalTable::InternName(std::string_view name,
                                          const std::vector<std::string>& patterns, bool& source) {
  auto it = names_.find(name);
  if (it == names_.end()) {
    const std::string* kept = table_.InternName(name);
    // Only what some pattern takes can be a source; which ones are, and
    // their order, the walk's SourceFiles decides (FillTree).
    bool matched = false;
    for (const std::string& pattern : patterns) matched = matched || MatchFileSpec(*kept, pattern);
    // Keyed by the kept copy, since the caller's `name` may not outlive the call. The match is
    // stored with it, so later calls must bring the same patterns.
    it = names_.emplace(*kept, Name{kept, matched}).first;
  }
  source = it->second.Source;
  return it->second.Kept;
}

}  // namespace brindle::history
