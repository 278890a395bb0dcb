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
#include <functional>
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

// The files of one base name, FileNames[First] to FileNames[First + Count
// - 1]. The rows a report writes for them, several where names differing in
// case interleave, are one module.
struct ModuleEntry {
  const std::string* Base = nullptr;
  uint32_t First = 0;
  uint32_t Count = 0;
};

// The names of a tree the walk takes, in its order, grouped into modules.
// Trees with the same names share one shape: most trees of a history differ
// from another only in the objects they hold, and the order of names is
// worked out once per shape.
struct Shape {
  std::vector<ModuleEntry> Modules;           // in the order of their first file
  std::vector<const std::string*> FileNames;  // by module, in the walk's order
  std::vector<const std::string*> DirNames;   // the walk's order
  // Where each name stands among the tree's source files and walked
  // directories in the tree's own order: the key's order.
  std::vector<uint32_t> FileFrom;
  std::vector<uint32_t> DirFrom;
};

// A file of a tree: the number of a blob, or with kLinkBit of a link.
constexpr uint32_t kLinkBit = 0x80000000u;

struct TreeInfo {
  git_oid Id{};
  bool Missing = false;
  const Shape* Names = nullptr;    // null until read, and for a missing tree
  std::vector<uint32_t> Files;     // one for each of Names->FileNames
  std::vector<TreeInfo*> Subdirs;  // one for each of Names->DirNames; null:
                                   // a submodule, an empty directory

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
  uint32_t NumberOf(const BlobInfo& blob) const { return static_cast<uint32_t>(blob.Seen); }
  // One copy of each name, for as long as the table lives.
  const std::string* InternName(std::string_view name);
  // A new link; `number` is the file's number for it.
  LinkInfo* MakeLink(uint32_t& number);
  // The shape of `key` (the names, see FillTree), made by `make` once, and
  // the table's own copy of the key.
  template <class Make>
  std::pair<const Shape*, std::string_view> InternShape(const std::string& key, Make make) {
    std::lock_guard<std::mutex> hold(shapeLock_);
    auto [it, made] = shapes_.try_emplace(key, nullptr);
    if (made) {
      shapeStore_.push_back(make());
      it->second = &shapeStore_.back();
    }
    return {it->second, it->first};
  }
  // The blob or link of a file, by its number. Not while trees are read.
  BlobInfo& Blob(uint32_t file) { return *blobsByNumber_[file]; }
  LinkInfo& Link(uint32_t file) { return links_[file & ~kLinkBit]; }
  // Null when the table has no such blob.
  BlobInfo* FindBlob(const git_oid& id);

  // Every blob, in the order the walk met them.
  std::vector<BlobInfo*> BlobsInWalkOrder();
  // Calls `hook` with each new blob, one at a time, in that order (none:
  // no more calls). Set it while no thread interns.
  void OnNewBlob(std::function<void(const BlobInfo&)> hook) { onNewBlob_ = std::move(hook); }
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
  };
  Shard& ShardOf(const git_oid& id) { return shards_[id.id[sizeof(size_t)] % kShards]; }

  std::array<Shard, kShards> shards_;
  std::mutex numberLock_;  // the numbers of blobs and links
  std::vector<BlobInfo*> blobsByNumber_;
  std::function<void(const BlobInfo&)> onNewBlob_;
  std::deque<LinkInfo> links_;
  std::mutex shapeLock_;
  std::unordered_map<std::string, const Shape*> shapes_;
  std::deque<Shape> shapeStore_;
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
  uint32_t InternBlob(const git_oid& id);
  // The name kept once; `source` tells whether a pattern takes it.
  const std::string* InternName(std::string_view name, const std::vector<std::string>& patterns,
                                bool& source);
  const std::string* InternName(std::string_view name) { return table_.InternName(name); }
  LinkInfo* MakeLink(uint32_t& number) { return table_.MakeLink(number); }
  template <class Make>
  const Shape* InternShape(const std::string& key, Make make) {
    auto it = shapes_.find(key);
    if (it != shapes_.end()) return it->second;
    // Keyed by the table's copy: a root's key is kilobytes, kept once.
    const auto [shape, kept] = table_.InternShape(key, make);
    shapes_.emplace(kept, shape);
    return shape;
  }

 private:
  struct Name {
    const std::string* Kept;
    bool Source;
  };
  ObjectTable& table_;
  std::unordered_map<git_oid, TreeInfo*, OidHash, OidEqual> trees_;
  std::unordered_map<git_oid, uint32_t, OidHash, OidEqual> blobs_;
  std::unordered_map<std::string_view, Name> names_;
  std::unordered_map<std::string_view, const Shape*> shapes_;
};

}  // namespace brindle::history

#endif  // BRINDLE_HISTORY_OBJECT_TABLE_H_
