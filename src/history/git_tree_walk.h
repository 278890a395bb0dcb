// The walk of a git tree: the steps the directory walk takes in a checkout
// of it (`git archive REV | tar -x`), with names and bytes read from the
// repository's objects instead of the file system.
#ifndef BRINDLE_HISTORY_GIT_TREE_WALK_H_
#define BRINDLE_HISTORY_GIT_TREE_WALK_H_

#include <git2.h>

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "history/repository.h"
#include "walk/tables.h"

namespace brindle::history {

// The trees of one walk by id, each read once and kept until the walk ends.
class TreeReader {
 public:
  // `revision` names what is walked in messages ("commit 1234...").
  TreeReader(git_repository* repo, std::string revision)
      : repo_(repo), revision_(std::move(revision)) {}

  // Throws Trouble when the tree is missing or cannot be read; `path` is
  // where it was met, for the message.
  const git_tree* Get(const git_oid& id, const std::string& path);
  // A link's target, as text. Throws Trouble as Get does.
  std::string LinkText(const git_oid& id, const std::string& path);

  git_repository* repo() const { return repo_; }
  const std::string& revision() const { return revision_; }

 private:
  struct IdHash {
    size_t operator()(const git_oid& id) const;
  };
  struct IdEqual {
    bool operator()(const git_oid& a, const git_oid& b) const { return git_oid_equal(&a, &b); }
  };
  git_repository* repo_;
  std::string revision_;
  std::unordered_map<git_oid, Owned<git_tree>, IdHash, IdEqual> trees_;
};

// A directory on the way from the top of the tree: its tree, or none for a
// submodule, which a checkout holds as an empty directory.
struct Place {
  const git_tree* tree;
  std::string path;  // from the top, "" for the top itself
};

// What a checkout finds at a symbolic link's target, following links as
// the system does (at most 40 in one lookup). A target outside the tree is
// never looked for: it is outside the repository, and outside input must
// not choose which local files are read.
struct LinkTarget {
  enum class Kind {
    File,          // a regular file: `blob` holds its bytes
    Directory,     // `places` leads to it
    Absent,        // its last component does not exist, the directory above does
    NotFound,      // a directory on the way does not exist
    NotDirectory,  // a file stands where the way needs a directory
    Loop,          // more links than the system follows
    Outside,       // an absolute target, or one that climbs above the top
  };
  Kind kind = Kind::NotFound;
  git_oid blob{};
  std::vector<Place> places;
};

// The target `target` of a link in the directory `places.back()` (each
// directory from the top to it in `places`).
LinkTarget ResolveLink(TreeReader& reader, std::vector<Place> places, std::string_view target);

// A checkout holds no name longer than a file system takes (NAME_MAX): tar
// cannot create the entry, so it is not there to count.
constexpr size_t kLongestName = 255;

struct GitStep {
  StepKind kind;
  std::string name;
  git_oid blob{};    // File: the bytes to count (a link's: its target's)
  std::string path;  // File: from the top, for messages
};

// The steps of the tree `root`, every directory walked (brindle /S).
class GitTreeSteps {
 public:
  GitTreeSteps(TreeReader& reader, const git_oid& root, std::vector<std::string> patterns);

  std::optional<GitStep> Next();

 private:
  struct Frame {
    Place place;
    std::vector<std::pair<std::string, const git_tree*>> subdirs;
    size_t next = 0;
  };
  void List(Place place, std::string name);

  TreeReader& reader_;
  const std::vector<std::string> patterns_;
  std::vector<Frame> stack_;
  std::deque<GitStep> steps_;
};

}  // namespace brindle::history

#endif  // BRINDLE_HISTORY_GIT_TREE_WALK_H_
