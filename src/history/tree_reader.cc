#include "history/tree_reader.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <unordered_map>

#include "history/git_tree_walk.h"
#include "walk/walk_rules.h"

namespace brindle::history {
namespace {

// Reads a link's target, the bytes of its blob.
void ReadLinkTarget(git_repository* repo, const git_oid& id, LinkInfo& link) {
  link.Id = id;
  git_blob* blob = nullptr;
  const int rc = git_blob_lookup(&blob, repo, &id);
  if (rc == GIT_ENOTFOUND) {
    link.Missing = true;
    return;
  }
  if (rc < 0) ThrowReadFailure(rc, id, "", "the history");
  link.Target.assign(static_cast<const char*>(git_blob_rawcontent(blob)),
                     static_cast<size_t>(git_blob_rawsize(blob)));
  git_blob_free(blob);
}

// The shape of a tree whose source files and walked directories are these,
// in the tree's own order, by the walk's rules.
Shape MakeShape(const std::vector<const std::string*>& files,
                const std::vector<const std::string*>& dirs, LocalTable& table,
                const std::vector<std::string>& patterns) {
  Shape shape;
  std::unordered_map<std::string_view, uint32_t> fileAt;
  std::vector<std::string> fileNames;
  for (uint32_t i = 0; i < files.size(); ++i) {
    fileAt.emplace(*files[i], i);
    fileNames.push_back(*files[i]);
  }
  const std::vector<std::string> sources = SourceFiles(
      patterns, [&](const std::string& pattern) { return MatchingNames(fileNames, pattern); });
  // Modules in the order of their first file, each module's files together.
  std::vector<std::vector<uint32_t>> members;
  std::unordered_map<std::string_view, uint32_t> modules;
  for (const std::string& name : sources) {
    const uint32_t at = fileAt.at(name);
    const std::string_view base = BaseName(*files[at]);
    auto [it, made] = modules.try_emplace(base, static_cast<uint32_t>(members.size()));
    if (made) {
      members.emplace_back();
      ModuleEntry module;
      module.Base = table.InternName(base);
      shape.Modules.push_back(module);
    }
    members[it->second].push_back(at);
  }
  for (size_t m = 0; m < members.size(); ++m) {
    shape.Modules[m].First = static_cast<uint32_t>(shape.FileNames.size());
    shape.Modules[m].Count = static_cast<uint32_t>(members[m].size());
    for (uint32_t at : members[m]) {
      shape.FileNames.push_back(files[at]);
      shape.FileFrom.push_back(at);
    }
  }
  std::unordered_map<std::string_view, uint32_t> dirAt;
  std::vector<std::string> dirNames;
  for (uint32_t i = 0; i < dirs.size(); ++i) {
    dirAt.emplace(*dirs[i], i);
    dirNames.push_back(*dirs[i]);
  }
  for (const std::string& name : Subdirectories(std::move(dirNames))) {
    const uint32_t at = dirAt.at(name);
    shape.DirNames.push_back(dirs[at]);
    shape.DirFrom.push_back(at);
  }
  return shape;
}

// What a worker keeps of the last tree it read under a name: most trees
// differ from the one they replaced in an entry or two, and what did not
// change is taken from it instead of being looked up again.
struct RecentEntry {
  const std::string* Name = nullptr;
  git_oid Id{};
  bool SourceKnown = false;  // whether a pattern takes the name is known
  bool Source = false;
  bool HasBlob = false;  // a file counted in the tree, numbered
  uint32_t Blob = 0;
  TreeInfo* Tree = nullptr;  // a walked directory's tree
};
// A tree to read, with its name in its parent (none for a root), under
// which a worker finds the tree it read there last.
struct Queued {
  TreeInfo* tree;
  const std::string* name;
};

struct RecentTree {
  std::vector<RecentEntry> Entries;       // the tree's files and directories
  std::vector<const std::string*> Files;  // the source files, in its order
  std::vector<const std::string*> Dirs;
  const Shape* Names = nullptr;
};

// The entry named `name` of the recent tree, looked for where the last one
// matched and just after, so that an entry added or removed costs nothing
// more; `next` moves past it. Both trees are sorted, so the lists are
// walked side by side, and a miss only costs the lookups.
const RecentEntry* Match(const std::vector<RecentEntry>& recent, size_t& next,
                         std::string_view name) {
  for (size_t at = next; at < recent.size() && at < next + 2; ++at) {
    if (*recent[at].Name == name) {
      next = at + 1;
      return &recent[at];
    }
  }
  return nullptr;
}

// Fills one tree's entries from the git tree `tree`, interning its blobs
// and sub-trees; returns the sub-trees seen for the first time, in order. `repo`
// reads the targets of links; `recent` is the last tree read under the
// same name, and becomes this one.
std::vector<Queued> FillTree(git_repository* repo, const git_tree* tree, TreeInfo& info,
                             LocalTable& table, const std::vector<std::string>& patterns,
                             RecentTree& recent) {
  // The tree's source files and directories in its own order.
  std::vector<const git_tree_entry*> fileEntries;
  std::vector<const std::string*> files;
  std::vector<const RecentEntry*> fileWas;  // the same entry in the recent tree
  std::vector<size_t> fileNow;              // its place in `now`
  std::vector<const git_tree_entry*> dirEntries;
  std::vector<const std::string*> dirs;
  std::vector<const RecentEntry*> dirWas;
  std::vector<size_t> dirNow;
  RecentTree now;
  const size_t count = git_tree_entrycount(tree);
  now.Entries.reserve(count);
  size_t next = 0;
  for (size_t i = 0; i < count; ++i) {
    const git_tree_entry* entry = git_tree_entry_byindex(tree, i);
    const std::string_view name = git_tree_entry_name(entry);
    if (name.size() > kLongestName) continue;  // not in a checkout
    const git_filemode_t mode = git_tree_entry_filemode(entry);
    const bool dir = mode == GIT_FILEMODE_TREE || mode == GIT_FILEMODE_COMMIT;
    const bool file = mode == GIT_FILEMODE_BLOB || mode == GIT_FILEMODE_BLOB_EXECUTABLE ||
                      mode == GIT_FILEMODE_LINK;
    if (!dir && !file) continue;
    const RecentEntry* was = Match(recent.Entries, next, name);
    RecentEntry kept;
    kept.Id = *git_tree_entry_id(entry);
    if (dir) {
      kept.Name = was ? was->Name : table.InternName(name);
      kept.SourceKnown = was && was->SourceKnown;
      kept.Source = was && was->Source;
      dirEntries.push_back(entry);
      dirs.push_back(kept.Name);
      dirWas.push_back(was);
      dirNow.push_back(now.Entries.size());
    } else {
      // A link is listed where it leads to a file, which each commit's
      // tree decides.
      if (was && was->SourceKnown) {
        kept.Name = was->Name;
        kept.Source = was->Source;
      } else {
        kept.Name = table.InternName(name, patterns, kept.Source);
      }
      kept.SourceKnown = true;
      if (kept.Source) {
        fileEntries.push_back(entry);
        files.push_back(kept.Name);
        fileWas.push_back(was);
        fileNow.push_back(now.Entries.size());
      }
    }
    now.Entries.push_back(kept);
  }
  // The same names as the recent tree's: the same shape, without its key,
  // which is the names, each ended by a NUL that no name holds.
  if (recent.Names != nullptr && files == recent.Files && dirs == recent.Dirs) {
    info.Names = recent.Names;
  } else {
    std::string key;
    for (const std::string* name : files) {
      key += *name;
      key += '\0';
    }
    key += '/';  // no name holds one either: the files end here
    for (const std::string* name : dirs) {
      key += *name;
      key += '\0';
    }
    info.Names = table.InternShape(key, [&] { return MakeShape(files, dirs, table, patterns); });
  }
  std::vector<Queued> fresh;
  info.Files.reserve(info.Names->FileFrom.size());
  for (uint32_t at : info.Names->FileFrom) {
    const git_tree_entry* entry = fileEntries[at];
    const git_oid& id = *git_tree_entry_id(entry);
    if (git_tree_entry_filemode(entry) == GIT_FILEMODE_LINK) {
      uint32_t number = 0;
      ReadLinkTarget(repo, id, *table.MakeLink(number));
      info.Files.push_back(number);
      continue;
    }
    const RecentEntry* was = fileWas[at];
    const bool same = was && was->HasBlob && git_oid_equal(&was->Id, &id);
    const uint32_t number = same ? was->Blob : table.InternBlob(id);
    info.Files.push_back(number);
    now.Entries[fileNow[at]].Blob = number;
    now.Entries[fileNow[at]].HasBlob = true;
  }
  info.Subdirs.reserve(info.Names->DirFrom.size());
  for (uint32_t at : info.Names->DirFrom) {
    const git_tree_entry* entry = dirEntries[at];
    TreeInfo* subdir = nullptr;
    // A submodule checks out as an empty directory: no tree below it.
    if (git_tree_entry_filemode(entry) == GIT_FILEMODE_TREE) {
      const git_oid& id = *git_tree_entry_id(entry);
      const RecentEntry* was = dirWas[at];
      if (was && was->Tree != nullptr && git_oid_equal(&was->Id, &id)) {
        subdir = was->Tree;
      } else {
        bool made = false;
        subdir = table.InternTree(id, made);
        if (made) fresh.push_back({subdir, now.Entries[dirNow[at]].Name});
      }
    }
    info.Subdirs.push_back(subdir);
    now.Entries[dirNow[at]].Tree = subdir;
  }
  now.Files = std::move(files);
  now.Dirs = std::move(dirs);
  now.Names = info.Names;
  recent = std::move(now);
  return fresh;
}

}  // namespace

void TreeQueue::AddRoot(TreeInfo* root) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    roots_.push_back(root);
  }
  ready_.notify_one();
}

void TreeQueue::Close() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    closed_ = true;
  }
  ready_.notify_all();
}

void ReadTrees(Workers& workers, TreeQueue& queue, ObjectTable& table,
               const std::vector<std::string>& patterns, ProgressCounts& progress) {
  workers.Run([&](git_repository* repo) {
    LocalTable local(table);
    std::unordered_map<const std::string*, RecentTree> recent;
    for (;;) {
      Queued job{};
      {
        std::unique_lock<std::mutex> hold(queue.lock_);
        const auto waiting = [&] { return queue.below_.empty() && queue.roots_.empty(); };
        const auto done = [&] { return waiting() && queue.closed_ && queue.reading_ == 0; };
        // Timed, so a worker stopped by a failure elsewhere never sleeps on.
        while (!queue.ready_.wait_for(hold, std::chrono::milliseconds(50),
                                      [&] { return !waiting() || done() || workers.Stopped(); })) {
        }
        if (waiting() || workers.Stopped()) {
          queue.ready_.notify_all();
          return;
        }
        if (!queue.below_.empty()) {
          job = {queue.below_.back().info, queue.below_.back().name};
          queue.below_.pop_back();
        } else {
          job = {queue.roots_.front(), nullptr};
          queue.roots_.pop_front();
        }
        ++queue.reading_;
      }
      TreeInfo* info = job.tree;
      std::vector<Queued> fresh;
      git_tree* tree = nullptr;
      const int rc = git_tree_lookup(&tree, repo, &info->Id);
      try {
        if (rc == GIT_ENOTFOUND) {
          info->Missing = true;
        } else if (rc < 0) {
          ThrowReadFailure(rc, info->Id, "", "the history");
        } else {
          fresh = FillTree(repo, tree, *info, local, patterns, recent[job.name]);
          git_tree_free(tree);
        }
      } catch (Trouble& error) {
        // Stopped before the others are woken, so none waits on.
        git_tree_free(tree);
        workers.Fail(std::move(error));
        std::lock_guard<std::mutex> hold(queue.lock_);
        queue.ready_.notify_all();
        return;
      }
      ++progress.Trees;
      progress.Blobs = table.BlobCount();
      std::lock_guard<std::mutex> hold(queue.lock_);
      for (auto it = fresh.rbegin(); it != fresh.rend(); ++it)
        queue.below_.push_back({it->tree, it->name});
      --queue.reading_;
      if (!fresh.empty() || queue.reading_ == 0) queue.ready_.notify_all();
    }
  });
}

void ReadTrees(Workers& workers, const std::vector<TreeInfo*>& roots, ObjectTable& table,
               const std::vector<std::string>& patterns, ProgressCounts& progress) {
  TreeQueue queue;
  for (TreeInfo* root : roots) queue.AddRoot(root);
  queue.Close();
  ReadTrees(workers, queue, table, patterns, progress);
}

}  // namespace brindle::history
