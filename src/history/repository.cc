#include "history/repository.h"

#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <thread>

#include "report/printable.h"

namespace brindle::history {

std::string Quoted(std::string_view text) {
  // A quote or backslash of the text is escaped so that none can end the
  // quoted text early; the control bytes and the length are the companions'
  // one rule for outside text in a message.
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    if (c == '\'' || c == '\\') escaped += '\\';
    escaped += c;
  }
  return "'" + report::Printable(escaped) + "'";
}

std::string GitReason() {
  const git_error* error = git_error_last();
  // libgit2's messages are its own text, but they quote paths and
  // configuration values from outside: no control byte may pass.
  std::string reason = error && error->message ? error->message : "unknown error";
  for (char& c : reason) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  }
  return reason;
}

size_t UsableCores() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    return static_cast<size_t>(std::max(1, CPU_COUNT(&set)));
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

std::string Hex(const git_oid& id) {
  char text[GIT_OID_HEXSZ + 1];
  git_oid_tostr(text, sizeof text, &id);
  return text;
}

Repository::Repository(const std::string& dir) : dir_(dir), repo_(nullptr, git_repository_free) {
  git_repository* repo = nullptr;
  const int status = git_repository_open_ext(&repo, dir.c_str(), 0, nullptr);
  if (status == GIT_ENOTFOUND) throw Trouble{"not a git repository: " + Quoted(dir)};
  if (status < 0) throw Trouble{"cannot read the repository " + Quoted(dir) + ": " + GitReason()};
  repo_.reset(repo);
}

namespace {

// The id a reference of that name (HEAD, a branch, a tag) holds, without
// reading the object, or none.
std::optional<git_oid> NamedId(git_repository* repo, const std::string& name) {
  git_reference* found = nullptr;
  if (git_reference_dwim(&found, repo, name.c_str()) < 0) return std::nullopt;
  Owned<git_reference> reference(found, git_reference_free);
  git_reference* direct = nullptr;
  if (git_reference_resolve(&direct, reference.get()) < 0) return std::nullopt;
  Owned<git_reference> target(direct, git_reference_free);
  const git_oid* id = git_reference_target(target.get());
  if (id == nullptr) return std::nullopt;
  return *id;
}

}  // namespace

Owned<git_object> Repository::Resolve(const std::string& revision, git_object_t kind) const {
  git_object* named = nullptr;
  if (std::optional<git_oid> id = NamedId(repo_.get(), revision)) {
    // A reference's object is looked up here: where it cannot be read
    // (missing, or not for want of memory) the name is known all the same,
    // and git_revparse_single would leak the reference it found.
    if (git_object_lookup(&named, repo_.get(), &*id, GIT_OBJECT_ANY) < 0) {
      throw Trouble{"cannot read object " + Hex(*id) + ", which " + Quoted(revision) +
                    " names: " + GitReason()};
    }
  } else {
    const int status = git_revparse_single(&named, repo_.get(), revision.c_str());
    if (status == GIT_ENOTFOUND || status == GIT_EINVALIDSPEC || status == GIT_EUNBORNBRANCH) {
      throw Trouble{"unknown revision " + Quoted(revision)};
    }
    if (status == GIT_EAMBIGUOUS) throw Trouble{"ambiguous revision " + Quoted(revision)};
    if (status < 0) {
      throw Trouble{"cannot resolve the revision " + Quoted(revision) + ": " + GitReason()};
    }
  }
  Owned<git_object> object(named, git_object_free);
  git_object* peeled = nullptr;
  if (git_object_peel(&peeled, object.get(), kind) < 0) {
    throw Trouble{"the revision " + Quoted(revision) + " is a " +
                  git_object_type2string(git_object_type(object.get())) + ", not a " +
                  (kind == GIT_OBJECT_TREE ? "commit or tree" : git_object_type2string(kind))};
  }
  return Owned<git_object>(peeled, git_object_free);
}

void ThrowMissing(const git_oid& id, const std::string& path, const std::string& revision) {
  throw Trouble{"object " + Hex(id) + " is missing (" +
                    (path.empty() ? std::string("the top tree") : Quoted(path)) + " of " +
                    revision + ")",
                true};
}

void ThrowReadFailure(int status, const git_oid& id, const std::string& path,
                      const std::string& revision) {
  if (status == GIT_ENOTFOUND) ThrowMissing(id, path, revision);
  throw Trouble{"cannot read object " + Hex(id) + " (" +
                (path.empty() ? std::string("the top tree") : Quoted(path)) + " of " + revision +
                "): " + GitReason()};
}

}  // namespace brindle::history
