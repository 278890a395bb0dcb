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

}  // namespace

std::vector<TreeInfo*> FillTree(git_repository* repo, const git_tree* tree, TreeInfo& info,
                                LocalTable& table, const std::vector<std::string>& patterns) {
  std::vector<TreeInfo*> fresh;
  // The names as the walk's rules take them, and what each one is.
  std::vector<std::string> fileNames;
  std::vector<std::string> dirNames;
  std::unordered_map<std::string_view, const git_tree_entry*> files;
  std::unordered_map<std::string_view, const git_tree_entry*> dirs;
  const size_t count = git_tree_entrycount(tree);
  for (size_t i = 0; i < count; ++i) {
    const git_tree_entry* entry = git_tree_entry_byindex(tree, i);
    const std::string_view name = git_tree_entry_name(entry);
    if (name.size() > kLongestName) continue;  // not in a checkout
    switch (git_tree_entry_filemode(entry)) {
      case GIT_FILEMODE_TREE:
      case GIT_FILEMODE_COMMIT:
        dirNames.emplace_back(name);
        dirs.emplace(name, entry);
        break;
      case GIT_FILEMODE_BLOB:
      case GIT_FILEMODE_BLOB_EXECUTABLE:
      case GIT_FILEMODE_LINK:
        // A link is listed where it leads to a file, which each commit's
        // tree decides.
        fileNames.emplace_back(name);
        files.emplace(name, entry);
        break;
      default:
        break;
    }
  }
  for (const std::string& name : Subdirectories(std::move(dirNames))) {
    const git_tree_entry* entry = dirs.at(name);
    SubdirEntry subdir;
    subdir.Name = table.InternName(name);
    // A submodule checks out as an empty directory: no tree below it.
    if (git_tree_entry_filemode(entry) == GIT_FILEMODE_TREE) {
      bool made = false;
      subdir.Tree = table.InternTree(*git_tree_entry_id(entry), made);
      if (made) fresh.push_back(subdir.Tree);
    }
    info.Subdirs.push_back(subdir);
  }
  info.Subdirs.shrink_to_fit();
  const std::vector<std::string> sources = SourceFiles(
      patterns, [&](const std::string& pattern) { return MatchingNames(fileNames, pattern); });
  // Modules in the order of their first file, each module's files together.
  std::vector<std::vector<FileEntry>> members;
  std::unordered_map<std::string_view, uint32_t> modules;
  for (const std::string& name : sources) {
    const git_tree_entry* entry = files.at(name);
    FileEntry file;
    file.Name = table.InternName(name);
    if (git_tree_entry_filemode(entry) == GIT_FILEMODE_LINK) {
      LinkInfo* link = table.MakeLink();
      ReadLinkTarget(repo, *git_tree_entry_id(entry), *link);
      file.Link = link;
    } else {
      file.Blob = table.InternBlob(*git_tree_entry_id(entry));
    }
    const std::string_view base = BaseName(*file.Name);
    auto [it, made] = modules.try_emplace(base, static_cast<uint32_t>(members.size()));
    if (made) {
      members.emplace_back();
      ModuleEntry module;
      module.Base = table.InternName(base);
      info.Modules.push_back(module);
    }
    members[it->second].push_back(file);
  }
  info.Files.reserve(sources.size());
  for (size_t m = 0; m < members.size(); ++m) {
    info.Modules[m].First = static_cast<uint32_t>(info.Files.size());
    info.Modules[m].Count = static_cast<uint32_t>(members[m].size());
    info.Files.insert(info.Files.end(), members[m].begin(), members[m].end());
  }
  info.Modules.shrink_to_fit();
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
    LocalTable local(table);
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
          ThrowReadFailure(rc, info->Id, "", "the history");
        } else {
          fresh = FillTree(repo, tree, *info, local, patterns);
          git_tree_free(tree);
        }
      } catch (Trouble& error) {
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
