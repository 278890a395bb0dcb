#include "history/report.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include "counting/counting.h"
#include "history/git_tree_walk.h"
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

// A blob's counters, or why it could not be read.
struct BlobCount {
  Counters counts;
  int status = 0;
  std::string reason;
};

// The distinct blobs of a walk, counted side by side while the walk goes on:
// worker threads, each with the repository opened for itself (libgit2's
// objects are used by one thread at a time), take the blobs as the walk
// hands them over. Nothing but ids and counts crosses between threads.
class BlobCounter {
 public:
  // `threads`: how many count (the calling thread among them).
  BlobCounter(const Repository& repository, size_t threads) : repository_(repository) {
    // Room for every worker first: a vector that grew later could fail with
    // threads running that nothing would join.
    workers_.reserve(threads);
    for (size_t t = 1; t < threads; ++t) {
      // A thread the system cannot start (no address space for its stack,
      // too many processes) leaves its share to those that run; the calling
      // thread counts in any case.
      try {
        StartWorker();
      } catch (const std::system_error&) {
        break;
      }
    }
  }
  // A walk that ended in trouble leaves what was not counted uncounted.
  ~BlobCounter() { Stop(true); }
  BlobCounter(const BlobCounter&) = delete;
  BlobCounter& operator=(const BlobCounter&) = delete;

  // The index of the blob's counts, each blob counted once.
  size_t Add(const git_oid& id) {
    const std::string key(reinterpret_cast<const char*>(id.id), sizeof id.id);
    const auto found = seen_.emplace(key, seen_.size());
    if (found.second) {
      std::lock_guard<std::mutex> lock(mutex_);
      ids_.push_back(id);
      counts_.emplace_back();
      if (waiting_ > 0) ready_.notify_one();
    }
    return found.first->second;
  }

  // Every blob counted, the calling thread helping.
  const std::deque<BlobCount>& Finish() {
    Stop(false);
    return counts_;
  }

 private:
  void StartWorker() {
    workers_.emplace_back([this] {
      // A worker that cannot open the repository leaves its share to the others.
      git_repository* repo = nullptr;
      if (git_repository_open_ext(&repo, git_repository_path(repository_.get()),
                                  GIT_REPOSITORY_OPEN_NO_SEARCH, nullptr) < 0) {
        return;
      }
      Work(repo);
      git_repository_free(repo);
    });
  }

  void Stop(bool abandon) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
      abandon_ = abandon;
      ready_.notify_all();
    }
    if (!abandon) Work(repository_.get());
    for (std::thread& worker : workers_) worker.join();
    workers_.clear();
  }

  void Work(git_repository* repo) {
    for (;;) {
      git_oid id;
      BlobCount* count;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        ++waiting_;
        ready_.wait(lock, [this] { return next_ < ids_.size() || done_; });
        --waiting_;
        if (next_ == ids_.size() || abandon_) return;
        id = ids_[next_];
        // A deque keeps its elements in place as it grows.
        count = &counts_[next_++];
      }
      git_blob* blob = nullptr;
      count->status = git_blob_lookup(&blob, repo, &id);
      if (count->status < 0) {
        // libgit2's message is the failing thread's own.
        count->reason = GitReason();
        continue;
      }
      Owned<git_blob> owned(blob, git_blob_free);
      Metrics record = Metrics::Create(false, std::string());
      CountBytes(std::string_view(static_cast<const char*>(git_blob_rawcontent(blob)),
                                  static_cast<size_t>(git_blob_rawsize(blob))),
                 record);
      count->counts = record;
    }
  }

  const Repository& repository_;
  std::unordered_map<std::string, size_t> seen_;  // the walk's thread alone
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<git_oid> ids_;
  std::deque<BlobCount> counts_;
  size_t next_ = 0;
  size_t waiting_ = 0;
  bool done_ = false;
  bool abandon_ = false;
  std::vector<std::thread> workers_;
};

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
  // The walk first, its blobs counted meanwhile, then the tables in the
  // walk's order.
  std::vector<GitStep> walk;
  std::vector<size_t> blobOf;  // per File step, the index of its counts
  BlobCounter counter(repository, threads);
  GitTreeSteps steps(reader, rootId, DefaultFileSpecs());
  while (std::optional<GitStep> step = steps.Next()) {
    if (step->kind == StepKind::File) blobOf.push_back(counter.Add(step->blob));
    walk.push_back(std::move(*step));
  }
  const std::deque<BlobCount>& counts = counter.Finish();

  Tables tables([&text](std::string_view console, std::string_view log) {
    text.console.append(console);
    text.log.append(log);
  });
  size_t file = 0;
  for (GitStep& step : walk) {
    tables.Take(step, [&](GitStep& source, Metrics& module) {
      const BlobCount& count = counts[blobOf[file++]];
      if (count.status == GIT_ENOTFOUND) ThrowMissing(source.blob, source.path, reader.revision());
      if (count.status < 0) {
        throw Trouble{"cannot read object " + Hex(source.blob) + " (" + Quoted(source.path) +
                      " of " + reader.revision() + "): " + count.reason};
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
