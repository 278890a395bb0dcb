#include "history/tree_reader.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <unordered_map>

#include "history/entry_rules.h"

namespace brindle::history {
namespace {

// Reads a link's target, the bytes of its blob.
void ReadLinkTarget(git_repository* repo, const git_oid& id, FileEntry& file) {
  git_blob* blob = nullptr;
  const int rc = git_blob_lookup(&blob, repo, &id);
  if (rc == GIT_ENOTFOUND) {
    file.LinkMissing = true;
    return;
  }
  if (rc < 0) throw HistoryError{"cannot read a link's target: " + GitMessage(rc)};
  file.LinkTarget.assign(static_cast<const char*>(git_blob_rawcontent(blob)),
                         static_cast<size_t>(git_blob_rawsize(blob)));
  git_blob_free(blob);
}

}  // namespace

std::vector<TreeInfo*> FillTree(git_repository* repo, const git_tree* tree, TreeInfo& info,
                                ObjectTable& table, const std::vector<std::string>& patterns) {
  std::vector<TreeInfo*> fresh;
  const size_t count = git_tree_entrycount(tree);
  for (size_t i = 0; i < count; ++i) {
    const git_tree_entry* entry = git_tree_entry_byindex(tree, i);
    const char* name = git_tree_entry_name(entry);
    const git_oid* id = git_tree_entry_id(entry);
    switch (git_tree_entry_filemode(entry)) {
      case GIT_FILEMODE_TREE:
        if (IsWalkedDirectoryName(name)) {
          bool made = false;
          info.Subdirs.push_back({name, table.InternTree(*id, made)});
          if (made) fresh.push_back(info.Subdirs.back().Tree);
        }
        break;
      case GIT_FILEMODE_COMMIT:
        // A submodule checks out as an empty directory.
        if (IsWalkedDirectoryName(name)) info.Subdirs.push_back({name, nullptr});
        break;
      case GIT_FILEMODE_BLOB:
      case GIT_FILEMODE_BLOB_EXECUTABLE:
        if (IsSourceName(name, patterns)) {
          FileEntry file;
          file.Name = name;
          file.Blob = table.InternBlob(*id);
          info.Files.push_back(std::move(file));
        }
        break;
      case GIT_FILEMODE_LINK:
        if (IsSourceName(name, patterns)) {
          FileEntry file;
          file.Name = name;
          file.IsLink = true;
          ReadLinkTarget(repo, *id, file);
          info.Files.push_back(std::move(file));
        }
        break;
      default:
        break;
    }
  }
  std::sort(info.Files.begin(), info.Files.end(),
            [](const FileEntry& a, const FileEntry& b) { return NameBefore(a.Name, b.Name); });
  std::sort(info.Subdirs.begin(), info.Subdirs.end(),
            [](const SubdirEntry& a, const SubdirEntry& b) { return NameBefore(a.Name, b.Name); });
  std::unordered_map<std::string_view, uint32_t> modules;
  for (uint32_t i = 0; i < info.Files.size(); ++i) {
    const std::string_view base = ModuleName(info.Files[i].Name);
    auto [it, made] = modules.try_emplace(base, static_cast<uint32_t>(info.Modules.size()));
    if (made) info.Modules.push_back({std::string(base), {}});
    info.Modules[it->second].Files.push_back(i);
  }
  return fresh;
}

void ReadTrees(Workers& workers, const std::vector<TreeInfo*>& roots, ObjectTable& table,
               const std::vector<std::string>& patterns, ProgressCounts& progress) {
  std::mutex lock;
  std::condition_variable ready;
  // Taken from the back: each worker goes depth first from the newest root,
  // the order in which git wrote the trees into the pack.
  std::vector<TreeInfo*> queue(roots.rbegin(), roots.rend());
  size_t pending = queue.size();  // queued or being read
  workers.Run([&](git_repository* repo) {
    for (;;) {
      TreeInfo* info = nullptr;
      {
        std::unique_lock<std::mutex> hold(lock);
        // Timed, so a worker stopped by a failure elsewhere never sleeps on.
        while (!ready.wait_for(hold, std::chrono::milliseconds(50), [&] {
          return !queue.empty() || pending == 0 || workers.Stopped();
        })) {
        }
        if (queue.empty() || workers.Stopped()) {
          ready.notify_all();
          return;
        }
        info = queue.back();
        queue.pop_back();
      }
      std::vector<TreeInfo*> fresh;
      git_tree* tree = nullptr;
      const int rc = git_tree_lookup(&tree, repo, &info->Id);
      try {
        if (rc == GIT_ENOTFOUND) {
          info->Missing = true;
        } else if (rc < 0) {
          throw HistoryError{"cannot read a tree: " + GitMessage(rc)};
        } else {
          fresh = FillTree(repo, tree, *info, table, patterns);
          git_tree_free(tree);
        }
      } catch (HistoryError& error) {
        // Stopped before the others are woken, so none waits on.
        git_tree_free(tree);
        workers.Fail(std::move(error));
        std::lock_guard<std::mutex> hold(lock);
        ready.notify_all();
        return;
      }
      ++progress.Trees;
      progress.Blobs = table.BlobCount();
      std::lock_guard<std::mutex> hold(lock);
      queue.insert(queue.end(), fresh.rbegin(), fresh.rend());
      pending += fresh.size();
      --pending;
      if (!fresh.empty() || pending == 0) ready.notify_all();
    }
  });
}

}  // namespace brindle::history
