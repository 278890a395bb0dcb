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

}  // namespace

std::vector<TreeInfo*> FillTree(git_repository* repo, const git_tree* tree, TreeInfo& info,
                                LocalTable& table, const std::vector<std::string>& patterns) {
  // The tree's source files and directories in its own order, and the key
  // of its shape: their names, each ended by a NUL, which no name holds.
  std::vector<const git_tree_entry*> fileEntries;
  std::vector<const std::string*> files;
  std::vector<const git_tree_entry*> dirEntries;
  std::vector<const std::string*> dirs;
  std::string key;
  const size_t count = git_tree_entrycount(tree);
  for (size_t i = 0; i < count; ++i) {
    const git_tree_entry* entry = git_tree_entry_byindex(tree, i);
    const std::string_view name = git_tree_entry_name(entry);
    if (name.size() > kLongestName) continue;  // not in a checkout
    bool source = false;
    switch (git_tree_entry_filemode(entry)) {
      case GIT_FILEMODE_TREE:
      case GIT_FILEMODE_COMMIT:
        dirEntries.push_back(entry);
        dirs.push_back(table.InternName(name));
        break;
      case GIT_FILEMODE_BLOB:
      case GIT_FILEMODE_BLOB_EXECUTABLE:
      case GIT_FILEMODE_LINK: {
        // A link is listed where it leads to a file, which each commit's
        // tree decides.
        const std::string* kept = table.InternName(name, patterns, source);
        if (!source) break;
        fileEntries.push_back(entry);
        files.push_back(kept);
        key += name;
        key += '\0';
        break;
      }
      default:
        break;
    }
  }
  key += '/';  // no name holds one either: the files end here
  for (const std::string* name : dirs) {
    key += *name;
    key += '\0';
  }
  info.Names = table.InternShape(key, [&] { return MakeShape(files, dirs, table, patterns); });
  std::vector<TreeInfo*> fresh;
  info.Files.reserve(info.Names->FileFrom.size());
  for (uint32_t at : info.Names->FileFrom) {
    const git_tree_entry* entry = fileEntries[at];
    if (git_tree_entry_filemode(entry) == GIT_FILEMODE_LINK) {
      uint32_t number = 0;
      ReadLinkTarget(repo, *git_tree_entry_id(entry), *table.MakeLink(number));
      info.Files.push_back(number);
    } else {
      info.Files.push_back(table.InternBlob(*git_tree_entry_id(entry)));
    }
  }
  info.Subdirs.reserve(info.Names->DirFrom.size());
  for (uint32_t at : info.Names->DirFrom) {
    const git_tree_entry* entry = dirEntries[at];
    TreeInfo* subdir = nullptr;
    // A submodule checks out as an empty directory: no tree below it.
    if (git_tree_entry_filemode(entry) == GIT_FILEMODE_TREE) {
      bool made = false;
      subdir = table.InternTree(*git_tree_entry_id(entry), made);
      if (made) fresh.push_back(subdir);
    }
    info.Subdirs.push_back(subdir);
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
