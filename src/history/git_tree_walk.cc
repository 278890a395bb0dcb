/*
 * Walks a commit's tree as the directory walk would a checkout, handing out one step at a time.
 * GitTreeSteps keeps a stack of the open directories and a queue of steps ready to go; List fills
 * the queue for one directory and pushes its frame, and Next takes from the queue, refilling it
 * from the stack. Symbolic links are resolved inside the tree, starting from the places on that
 * stack. TreeReader owns the trees it has read, so the plain pointers in frames and places need
 * the reader to outlive them.
 */
#include "history/git_tree_walk.h"

#include <cstring>
#include <utility>

#include "walk/walk_rules.h"

namespace brindle::history {
namespace {

// The system's bound on the links one lookup follows (Linux's MAXSYMLINKS).
constexpr int kMostLinks = 40;

// The root's path is empty, so its entries get no leading slash.
std::string Join(const std::string& dir, std::string_view name) {
  return dir.empty() ? std::string(name) : dir + "/" + std::string(name);
}

LinkTarget Result(LinkTarget::Kind kind) {
  LinkTarget result;
  result.kind = kind;
  return result;
}

// Follows `target` name by name from the last of `places`, which lists the directories from the
// root down. For "../lib/a.h" in src/app, ".." drops src/app, "lib" adds src/lib, and a.h gives
// its blob. `places` is a copy, so the caller's stays as it was; `links` is shared by the whole
// recursion, so nested links count towards one limit.
LinkTarget Resolve(TreeReader& reader, std::vector<Place> places, std::string_view target,
                   int& links) {
  if (target.empty()) return Result(LinkTarget::Kind::NotFound);
  if (target.front() == '/') return Result(LinkTarget::Kind::Outside);
  size_t at = 0;
  for (;;) {
    const size_t slash = target.find('/', at);
    const bool last = slash == std::string_view::npos;
    const std::string_view name = target.substr(at, last ? std::string_view::npos : slash - at);
    at = last ? target.size() : slash + 1;
    if (name.empty() || name == ".") {
      // "a//b", "a/./b", and a trailing "/" or "/.": the directory itself.
    } else if (name == "..") {
      // The root is the first place and is never dropped: going above it leaves the repository.
      if (places.size() == 1) return Result(LinkTarget::Kind::Outside);
      places.pop_back();
    } else {
      // A reference into `places`: not to be used once a place has been added below.
      const Place& dir = places.back();
      const git_tree_entry* entry = nullptr;
      // A submodule has no tree here, so nothing is found in it. The name is copied because
      // libgit2 needs a final null, which a piece of `target` lacks.
      if (dir.tree && name.size() <= kLongestName) {
        entry = git_tree_entry_byname(dir.tree, std::string(name).c_str());
      }
      // A missing last name is Absent; a missing directory on the way is NotFound.
      if (!entry) return Result(last ? LinkTarget::Kind::Absent : LinkTarget::Kind::NotFound);
      const std::string path = Join(dir.path, name);
      switch (git_tree_entry_filemode(entry)) {
        case GIT_FILEMODE_TREE:
          places.push_back(Place{reader.Get(*git_tree_entry_id(entry), path), path});
          break;
        case GIT_FILEMODE_COMMIT:
          places.push_back(Place{nullptr, path});
          break;
        case GIT_FILEMODE_LINK: {
          // ResolveLink starts the count at 1 for the link it was given, so 40 links pass and the
          // 41st is a Loop. This also ends a link that leads to itself.
          if (++links > kMostLinks) return Result(LinkTarget::Kind::Loop);
          // A link's text is relative to the directory that holds it, which is the last of
          // `places`.
          LinkTarget through =
              Resolve(reader, places, reader.LinkText(*git_tree_entry_id(entry), path), links);
          if (through.kind == LinkTarget::Kind::Directory) {
            // The places of the link's target replace these, so a following ".." goes to the
            // target's parent, not to the link's.
            places = std::move(through.places);
          } else if (last) {
            return through;
          } else {
            // More names follow, so a file here is not a directory and an absent target cannot be
            // passed through; Outside and Loop are handed on unchanged.
            return through.kind == LinkTarget::Kind::File ||
                           through.kind == LinkTarget::Kind::Absent
                       ? Result(through.kind == LinkTarget::Kind::File
                                    ? LinkTarget::Kind::NotDirectory
                                    : LinkTarget::Kind::NotFound)
                       : through;
          }
          break;
        }
        case GIT_FILEMODE_BLOB:
        case GIT_FILEMODE_BLOB_EXECUTABLE: {
          // A slash after the name asks for a directory, even with nothing behind it: "a.h/" fails
          // like "a.h/b".
          if (!last) return Result(LinkTarget::Kind::NotDirectory);
          LinkTarget file = Result(LinkTarget::Kind::File);
          git_oid_cpy(&file.blob, git_tree_entry_id(entry));
          return file;
        }
        default:
          return Result(last ? LinkTarget::Kind::Absent : LinkTarget::Kind::NotFound);
      }
    }
    if (last) break;
  }
  LinkTarget dir = Result(LinkTarget::Kind::Directory);
  dir.places = std::move(places);
  return dir;
}

}  // namespace

// An object id is itself a hash, so its first bytes are spread well enough; memcpy avoids an
// unaligned read.
size_t TreeReader::IdHash::operator()(const git_oid& id) const {
  size_t hash;
  std::memcpy(&hash, id.id, sizeof hash);
  return hash;
}

// Reads each tree once, however many commits or directories share it. The pointer belongs to the
// cache, so callers must not free it.
const git_tree* TreeReader::Get(const git_oid& id, const std::string& path) {
  auto found = trees_.find(id);
  if (found != trees_.end()) return found->second.get();
  git_tree* tree = nullptr;
  const int status = git_tree_lookup(&tree, repo_, &id);
  if (status < 0) ThrowReadFailure(status, id, path, revision_);
  return trees_.emplace(id, Owned<git_tree>(tree, git_tree_free)).first->second.get();
}

std::string TreeReader::LinkText(const git_oid& id, const std::string& path) {
  git_blob* blob = nullptr;
  const int status = git_blob_lookup(&blob, repo_, &id);
  if (status < 0) ThrowReadFailure(status, id, path, revision_);
  // Frees the blob on return, after its bytes have been copied into the string.
  Owned<git_blob> owned(blob, git_blob_free);
  return std::string(static_cast<const char*>(git_blob_rawcontent(blob)),
                     static_cast<size_t>(git_blob_rawsize(blob)));
}

LinkTarget ResolveLink(TreeReader& reader, std::vector<Place> places, std::string_view target) {
  int links = 1;
  return Resolve(reader, std::move(places), target, links);
}

GitTreeSteps::GitTreeSteps(TreeReader& reader, const git_oid& root,
                           std::vector<std::string> patterns)
    : reader_(reader), patterns_(std::move(patterns)) {
  List(Place{reader_.Get(root, std::string()), std::string()}, ".");
}

// A root with a.c and a sub-directory x gives Enter, File a.c, FilesDone, then Enter, FilesDone,
// Leave for an empty x, and Leave for the root. Once the stack and the queue are empty, every
// further call returns nothing.
std::optional<GitStep> GitTreeSteps::Next() {
  while (steps_.empty() && !stack_.empty()) {
    Frame& top = stack_.back();
    if (top.next < top.subdirs.size()) {
      auto& [name, tree] = top.subdirs[top.next++];
      const std::string path = Join(top.place.path, name);
      // List may grow the stack: `top` is not to be used after it.
      List(Place{tree, path}, std::move(name));
    } else {
      stack_.pop_back();
      steps_.push_back(GitStep{StepKind::Leave, std::string(), {}, std::string()});
    }
  }
  if (steps_.empty()) return std::nullopt;
  std::optional<GitStep> step(std::move(steps_.front()));
  steps_.pop_front();
  return step;
}

// The steps of the directory `place`, up to its sub-directories, which are
// listed with their trees read for the walk to enter them in turn.
void GitTreeSteps::List(Place place, std::string name) {
  std::vector<std::string> files;
  std::unordered_map<std::string, git_oid> blobs;
  std::vector<std::string> dirs;
  std::unordered_map<std::string, const git_oid*> dirTrees;
  const size_t count = place.tree ? git_tree_entrycount(place.tree) : 0;
  for (size_t i = 0; i < count; ++i) {
    const git_tree_entry* entry = git_tree_entry_byindex(place.tree, i);
    std::string entryName = git_tree_entry_name(entry);
    // Resolve applies the same bound, so a name skipped here cannot be reached through a link
    // either.
    if (entryName.size() > kLongestName) continue;
    const git_oid* id = git_tree_entry_id(entry);
    switch (git_tree_entry_filemode(entry)) {
      case GIT_FILEMODE_BLOB:
      case GIT_FILEMODE_BLOB_EXECUTABLE:
        blobs.emplace(entryName, *id);
        files.push_back(std::move(entryName));
        break;
      case GIT_FILEMODE_LINK: {
        // Listed as a file when it leads to one, as the directory walk lists
        // a link; only a name some pattern takes is worth following.
        bool wanted = false;
        for (const std::string& pattern : patterns_)
          wanted = wanted || MatchFileSpec(entryName, pattern);
        if (!wanted) break;
        std::vector<Place> places;
        // The stack holds exactly the directories above this one, whose own frame is pushed only
        // at the end of List; so its place is added by hand.
        for (const Frame& frame : stack_) places.push_back(frame.place);
        places.push_back(place);
        const std::string path = Join(place.path, entryName);
        const LinkTarget target =
            ResolveLink(reader_, std::move(places), reader_.LinkText(*id, path));
        // Links to directories, out of the repository or to nothing are left out, so the walk
        // never descends through a link.
        if (target.kind == LinkTarget::Kind::File) {
          blobs.emplace(entryName, target.blob);
          files.push_back(std::move(entryName));
        }
        break;
      }
      case GIT_FILEMODE_TREE:
      case GIT_FILEMODE_COMMIT:
        // A submodule is kept with no tree and is walked as an empty directory.
        dirTrees.emplace(entryName,
                         git_tree_entry_filemode(entry) == GIT_FILEMODE_TREE ? id : nullptr);
        dirs.push_back(std::move(entryName));
        break;
      default:
        break;
    }
  }
  Frame frame;
  for (std::string& dir : Subdirectories(std::move(dirs))) {
    const git_oid* id = dirTrees.at(dir);
    // Only the directories Subdirectories returns have their trees read; one that cannot be read
    // throws before any step of this directory is queued.
    const git_tree* tree = id ? reader_.Get(*id, Join(place.path, dir)) : nullptr;
    frame.subdirs.emplace_back(std::move(dir), tree);
  }
  steps_.push_back(GitStep{StepKind::Enter, std::move(name), {}, std::string()});
  for (std::string& file : SourceFiles(
           patterns_, [&](const std::string& pattern) { return MatchingNames(files, pattern); })) {
    GitStep step{StepKind::File, std::string(), blobs.at(file), Join(place.path, file)};
    // Moved last: the blob lookup and the path above still need the name.
    step.name = std::move(file);
    steps_.push_back(std::move(step));
  }
  steps_.push_back(GitStep{StepKind::FilesDone, std::string(), {}, std::string()});
  frame.place = std::move(place);
  // Pushed after the links are resolved, or this directory would stand twice among their places.
  stack_.push_back(std::move(frame));
}

}  // namespace brindle::history
