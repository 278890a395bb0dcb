#include "history/report.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "counting/counting.h"
#include "history/git_tree_walk.h"
#include "history/process_pool.h"
#include "metrics/report_format.h"
#include "options/options.h"
#include "platform/platform.h"
#include "walk/tables.h"

namespace brindle::history {
namespace {

// The name brindle reports its failures by, as it would run in the checkout.
constexpr char kProgram[] = "brindle";
constexpr char kLogName[] = "brindle.log";

// Why brindle could not create its log at the top of a checkout of `root`,
// if it could not: the name is a directory there, or a link the system
// cannot follow to a place for a file.
std::optional<int> LogCreateError(TreeReader& reader, const git_tree* root) {
  const git_tree_entry* entry = git_tree_entry_byname(root, kLogName);
  if (!entry) return std::nullopt;
  LinkTarget::Kind kind = LinkTarget::Kind::File;
  switch (git_tree_entry_filemode(entry)) {
    case GIT_FILEMODE_TREE:
    case GIT_FILEMODE_COMMIT:
      kind = LinkTarget::Kind::Directory;
      break;
    case GIT_FILEMODE_LINK:
      kind = ResolveLink(reader, {Place{root, std::string()}},
                         reader.LinkText(*git_tree_entry_id(entry), kLogName))
                 .kind;
      break;
    default:
      break;
  }
  switch (kind) {
    case LinkTarget::Kind::Directory:
      return EISDIR;
    case LinkTarget::Kind::NotFound:
      return ENOENT;
    case LinkTarget::Kind::NotDirectory:
      return ENOTDIR;
    case LinkTarget::Kind::Loop:
      return ELOOP;
    default:
      return std::nullopt;
  }
}

// The revision as messages name it: its commit where it has one.
std::string Described(const Repository& repository, const std::string& revision) {
  git_object* named = nullptr;
  if (git_revparse_single(&named, repository.get(), revision.c_str()) < 0) return Quoted(revision);
  Owned<git_object> object(named, git_object_free);
  git_object* commit = nullptr;
  if (git_object_peel(&commit, object.get(), GIT_OBJECT_COMMIT) < 0) return Quoted(revision);
  Owned<git_object> owned(commit, git_object_free);
  return "commit " + Hex(*git_object_id(commit));
}

// The counters of a blob's bytes; libgit2's status of reading it.
int CountBlob(git_repository* repo, const git_oid& id, Counters& counts) {
  git_blob* blob = nullptr;
  if (const int status = git_blob_lookup(&blob, repo, &id); status < 0) return status;
  Owned<git_blob> owned(blob, git_blob_free);
  Metrics record = Metrics::Create(false, std::string());
  CountBytes(std::string_view(static_cast<const char*>(git_blob_rawcontent(blob)),
                              static_cast<size_t>(git_blob_rawsize(blob))),
             record);
  counts = record;
  return 0;
}

}  // namespace

ReportText MakeReport(const Repository& repository, const std::string& revision, size_t threads) {
  const Owned<git_object> tree = repository.Resolve(revision, GIT_OBJECT_TREE);
  TreeReader reader(repository.get(), Described(repository, revision));
  const git_oid& rootId = *git_object_id(tree.get());
  ReportText text;
  if (std::optional<int> error = LogCreateError(reader, reader.Get(rootId, std::string()))) {
    text.console = FailureReport(InOutError{*error, FailSite::LogCreate}, kProgram);
    text.failed = true;
    text.logCreated = false;
    return text;
  }

  const std::string banner = Title(BRINDLE_VERSION) + kEol + kCredit + kEol + kEol;
  text.console = kEol + banner + kHomeDirectory + "." + kEol + kEol;
  text.log = banner + kHomeDirectory + "." + kEol + kEol;
  // The walk, its distinct blobs counted meanwhile by other processes, then
  // the tables in the walk's order.
  std::vector<GitStep> walk;
  std::vector<size_t> blobOf;  // per File step, the index of its blob's counts
  std::unordered_map<std::string, size_t> seen;
  ProcessPool pool(threads, [&repository](const git_oid& id, Counters& out) {
    return CountBlob(repository.get(), id, out) == 0;
  });
  GitTreeSteps steps(reader, rootId, DefaultFileSpecs());
  while (std::optional<GitStep> step = steps.Next()) {
    if (step->kind == StepKind::File) {
      const std::string key(reinterpret_cast<const char*>(step->blob.id), sizeof step->blob.id);
      const auto found = seen.emplace(key, seen.size());
      if (found.second) pool.Add(step->blob);
      blobOf.push_back(found.first->second);
    }
    walk.push_back(std::move(*step));
  }
  std::vector<PoolResult> counts = pool.Finish();

  Tables tables([&text](std::string_view console, std::string_view log) {
    text.console.append(console);
    text.log.append(log);
  });
  size_t file = 0;
  for (GitStep& step : walk) {
    tables.Take(step, [&](GitStep& source, Metrics& module) {
      PoolResult& count = counts[blobOf[file++]];
      if (!count.done) {
        // Counted here again, so that a failure is this process's to tell.
        if (const int status = CountBlob(repository.get(), source.blob, count.counts)) {
          ThrowReadFailure(status, source.blob, source.path, reader.revision());
        }
        count.done = true;
      }
      Metrics record = Metrics::Create(false, std::string());
      static_cast<Counters&>(record) = count.counts;
      module.Add(record);
    });
  }
  const std::string closing =
      kDirectoriesScanned + std::to_string(tables.DirCount()) + kEol + kDone + kEol;
  text.console += closing;
  text.log += closing;
  return text;
}

}  // namespace brindle::history
