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
#include <string_view>
#include <unordered_map>
#include <unordered_set>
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

// What a link names, found in each commit's tree: it may name another
// file in another commit.
struct LinkInfo {
  git_oid Id{};  // the link's own blob
  std::string Target;
  bool Missing = false;  // the link's own blob could not be read
};

// The entries are small and their names interned: a history holds millions.
struct FileEntry {
  const std::string* Name = nullptr;
  BlobInfo* Blob = nullptr;        // null for a link
  const LinkInfo* Link = nullptr;  // null for a blob
};

// The files of one base name, Files[First] to Files[First + Count - 1]. The
// rows a report writes for them, several where names differing in case
// interleave, are one module.
struct ModuleEntry {
  const std::string* Base = nullptr;
  uint32_t First = 0;
  uint32_t Count = 0;
};

struct SubdirEntry {
  const std::string* Name = nullptr;
  TreeInfo* Tree = nullptr;  // null for a submodule: an empty directory
};

struct TreeInfo {
  git_oid Id{};
  bool Missing = false;
  std::vector<FileEntry> Files;       // by module, in the walk's order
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
  // One copy of each name, for as long as the table lives.
  const std::string* InternName(std::string_view name);
  LinkInfo* MakeLink();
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
    std::unordered_set<std::string> Names;
    std::deque<LinkInfo> Links;
  };
  Shard& ShardOf(const git_oid& id) { return shards_[id.id[sizeof(size_t)] % kShards]; }

  std::array<Shard, kShards> shards_;
  std::atomic<uint64_t> seen_{0};
  std::atomic<size_t> trees_{0};
  std::atomic<size_t> blobs_{0};
};

// A worker's own memory of what it interned, in front of the shared table:
// most entries of a tree are those of the tree it replaced, so most lookups
// end here, without a lock.
class LocalTable {
 public:
  explicit LocalTable(ObjectTable& table) : table_(table) {}
  TreeInfo* InternTree(const git_oid& id, bool& made);
  BlobInfo* InternBlob(const git_oid& id);
  const std::string* InternName(std::string_view name);
  LinkInfo* MakeLink() { return table_.MakeLink(); }

 private:
  ObjectTable& table_;
  std::unordered_map<git_oid, TreeInfo*, OidHash, OidEqual> trees_;
  std::unordered_map<git_oid, BlobInfo*, OidHash, OidEqual> blobs_;
  std::unordered_map<std::string_view, const std::string*> names_;
};

}  // namespace brindle::history

#endif  // BRINDLE_HISTORY_OBJECT_TABLE_H_
