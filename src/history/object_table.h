// Every distinct tree and blob the history reaches, each held once however
// many commits share it. Worker threads intern ids into the table while they
// read trees, so the table is sharded by id, each shard behind its own lock;
// entries never move once made, so a pointer to one stays valid.
#ifndef BRINDLE_HISTORY_OBJECT_TABLE_H_
#define BRINDLE_HISTORY_OBJECT_TABLE_H_

#include <git2.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "metrics/counters.h"

namespace brindle::history {

struct OidHash {
  size_t operator()(const git_oid& id) const {
    size_t h;
    std::memcpy(&h, id.id, sizeof h);
    return h;
  }
};
struct OidEqual {
  bool operator()(const git_oid& a, const git_oid& b) const { return git_oid_equal(&a, &b) != 0; }
};

// A file's counters depend on its bytes alone, so a blob is counted once.
struct BlobInfo {
  git_oid Id{};
  // The order in which the tree walk met the blob: newest commits first, in
  // tree order, which is close to the order git writes a pack in.
  uint64_t Seen = 0;
  Counters Counts;
  bool Missing = false;
};

struct TreeInfo;

// A source file of a directory: a blob, or a link whose target is found in
// each commit's tree (it may name another file in another commit).
struct FileEntry {
  std::string Name;
  BlobInfo* Blob = nullptr;  // null for a link
  bool IsLink = false;
  std::string LinkTarget;
  bool LinkMissing = false;  // the link's own blob could not be read
};

// The files of one base name; the rows a report writes for them, which
// may be several where names differing in case interleave, are one module.
struct ModuleEntry {
  std::string Base;
  std::vector<uint32_t> Files;  // indices into TreeInfo::Files
};

struct SubdirEntry {
  std::string Name;
  TreeInfo* Tree = nullptr;  // null for a submodule: an empty directory
};

struct TreeInfo {
  git_oid Id{};
  bool Missing = false;
  std::vector<FileEntry> Files;       // the walk's order
  std::vector<ModuleEntry> Modules;   // in the order of their first file
  std::vector<SubdirEntry> Subdirs;   // the walk's order

  // Known once every tree is read.
  bool LinksBelow = false;    // its counts depend on the commit it is in
  bool MissingBelow = false;  // it or something below could not be read
  // The roll-up, when it depends on the tree alone (no links below).
  bool Rolled = false;
  Counters Total;
  int64_t FilesBelow = 0;  // files counted here and below: no rows when 0
};

class ObjectTable {
 public:
  // The tree or blob of `id`, made on first sight; `made` tells which.
  TreeInfo* InternTree(const git_oid& id, bool& made);
  BlobInfo* InternBlob(const git_oid& id);
  // Null when the table has no such blob.
  BlobInfo* FindBlob(const git_oid& id);

  // Every blob, in the order the walk met them.
  std::vector<BlobInfo*> BlobsInWalkOrder();
  // Every tree (in no particular order).
  std::vector<TreeInfo*> Trees();

  size_t TreeCount() const { return trees_.load(); }
  size_t BlobCount() const { return blobs_.load(); }

 private:
  static constexpr size_t kShards = 64;
  struct Shard {
    std::mutex Lock;
    std::unordered_map<git_oid, TreeInfo*, OidHash, OidEqual> TreeIndex;
    std::unordered_map<git_oid, BlobInfo*, OidHash, OidEqual> BlobIndex;
    std::deque<TreeInfo> TreeStore;
    std::deque<BlobInfo> BlobStore;
  };
  Shard& ShardOf(const git_oid& id) { return shards_[id.id[sizeof(size_t)] % kShards]; }

  std::array<Shard, kShards> shards_;
  std::atomic<uint64_t> seen_{0};
  std::atomic<size_t> trees_{0};
  std::atomic<size_t> blobs_{0};
};

}  // namespace brindle::history

#endif  // BRINDLE_HISTORY_OBJECT_TABLE_H_
