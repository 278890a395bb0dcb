// The repository brindle-history reads, opened through libgit2, its
// revisions resolved, and the program's one error path.
#ifndef BRINDLE_HISTORY_REPOSITORY_H_
#define BRINDLE_HISTORY_REPOSITORY_H_

#include <git2.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace brindle::history {

// Trouble: the run ends with "brindle-history: " + message on standard
// error, exit status 2, and nothing written to its output. Thrown from
// wherever it is found, caught only in main.
struct Trouble {
  std::string message;
  bool missing = false;  // an object the repository lacks (ThrowMissing)
};

// Outside text (a revision, a path, a subject) as it is shown in a message:
// in single quotes, with control bytes, quotes and backslashes escaped, so
// it can neither end the message's line nor pass for the message's own text.
std::string Quoted(std::string_view text);

// libgit2's reason for the call that failed last, for a message.
std::string GitReason();

// Owns one libgit2 object of any kind: Owned<git_tree> tree(raw, git_tree_free).
template <class T>
using Owned = std::unique_ptr<T, void (*)(T*)>;

// An open repository, with the directory it was found from for messages.
class Repository {
 public:
  // Opens the repository `dir` is in (a work tree or any directory in it, a
  // bare repository, a linked worktree), as git does from there. Throws
  // Trouble: not a repository, or one libgit2 cannot read.
  explicit Repository(const std::string& dir);

  git_repository* get() const { return repo_.get(); }
  const std::string& dir() const { return dir_; }

  // The object a revision names (git's forms: HEAD, a branch or tag, an id
  // or its prefix, HEAD~3, v1.0^{tree}, HEAD:src), peeled to `kind`. Throws
  // Trouble: unknown, ambiguous, or not of that kind.
  Owned<git_object> Resolve(const std::string& revision, git_object_t kind) const;

 private:
  std::string dir_;
  Owned<git_repository> repo_;
};

// A missing object as the error path shows it: the object, the path it was
// met at (empty: the top of the tree) and the commit or revision it belongs to.
[[noreturn]] void ThrowMissing(const git_oid& id, const std::string& path,
                               const std::string& revision);

// Throws Trouble for a libgit2 call that failed while reading `id` at
// `path`: a missing object when libgit2 found none, its own reason otherwise.
[[noreturn]] void ThrowReadFailure(int status, const git_oid& id, const std::string& path,
                                   const std::string& revision);

// The cores this process may run on, as taskset or a container sets them:
// the threads that pay.
size_t UsableCores();

// The id in its 40 hexadecimal digits.
std::string Hex(const git_oid& id);

}  // namespace brindle::history

#endif  // BRINDLE_HISTORY_REPOSITORY_H_
