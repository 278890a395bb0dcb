#include "history/history.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>

#include "history/blob_counts.h"
#include "history/csv_writer.h"
#include "history/json_writer.h"
#include "history/page_writer.h"
#include "history/process.h"
#include "history/progress.h"
#include "history/revision_walk.h"
#include "history/series.h"
#include "history/tree_reader.h"
#include "history/tree_rollup.h"
#include "history/workers.h"
#include "options/options.h"

namespace brindle::history {
namespace {

// The process's peak resident memory so far, from Linux's /proc.
long PeakMegabytes() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return -1;
  char line[256];
  long kilobytes = -1;
  while (std::fgets(line, sizeof line, status) != nullptr)
    if (std::sscanf(line, "VmHWM: %ld kB", &kilobytes) == 1) break;
  std::fclose(status);
  return kilobytes < 0 ? -1 : kilobytes / 1024;
}

// With BRINDLE_HISTORY_TIMES set, each phase's time on standard error, for
// the benchmarks.
class PhaseTimes {
 public:
  PhaseTimes() : shown_(std::getenv("BRINDLE_HISTORY_TIMES") != nullptr) {}
  void Done(const char* phase) {
    const auto now = std::chrono::steady_clock::now();
    if (shown_) {
      std::fprintf(stderr, "%s %.3f s, peak %ld MB\n", phase,
                   std::chrono::duration<double>(now - start_).count(), PeakMegabytes());
    }
    start_ = now;
  }

 private:
  bool shown_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// Past about this many threads reading one pack at once, libgit2's locks on
// it make each one slower than the last (bench/README.md).
constexpr size_t kPackReaders = 4;

struct Odb {
  git_odb* odb = nullptr;
  ~Odb() { git_odb_free(odb); }
};

// Walks the commits into `commits` and reads their trees as the walk
// finds them, on three threads; the blobs are counted meanwhile by other
// processes, which the table hands each new one to.
void ReadWhileWalking(const Repository& repository, const HistoryOptions& options, size_t threads,
                      ObjectTable& table, Workers& workers, Progress& progress, PhaseTimes& times,
                      std::vector<CommitInfo>& commits) {
  git_repository* repo = repository.get();
  BlobCounter blobs(repo, threads, progress);
  table.OnNewBlob([&blobs](const BlobInfo& blob) { blobs.Add(blob); });
  // The walk reads the pack too: it is one of the readers.
  Workers treeWorkers(git_repository_path(repo), std::clamp<size_t>(threads, 1, kPackReaders - 1));
  TreeQueue queue;
  std::exception_ptr trouble;
  const auto read = [&] {
    try {
      ReadTrees(treeWorkers, queue, table, DefaultFileSpecs(), progress.Counts());
    } catch (...) {
      trouble = std::current_exception();
    }
  };
  std::thread reader;
  try {
    reader = std::thread(read);
  } catch (const std::system_error&) {
    // No thread to be had: the trees are read once the walk is done.
  }
  try {
    commits = WalkRevisions(repository, options.Ranges, options.FirstParent,
                            [&](const CommitInfo& commit) {
                              ++progress.Counts().Commits;
                              bool made = false;
                              TreeInfo* root = table.InternTree(commit.TreeId, made);
                              if (made) queue.AddRoot(root);
                            });
  } catch (...) {
    treeWorkers.Fail({"stopped"});  // the walk's trouble is the one told
    queue.Close();
    if (reader.joinable()) reader.join();
    table.OnNewBlob(nullptr);
    throw;
  }
  progress.Counts().Commits = commits.size();
  times.Done("commits");
  progress.StartPhase(1);
  queue.Close();
  if (reader.joinable()) {
    reader.join();
  } else {
    read();
  }
  table.OnNewBlob(nullptr);
  if (trouble) std::rethrow_exception(trouble);
  times.Done("trees");
  progress.StartPhase(2);
  blobs.Finish(workers, table.BlobsInWalkOrder());
}

// Every commit's counts into `series`; the objects' table lives only as long
// as this, so the output is written without it.
void CountCommits(const Repository& repository, const HistoryOptions& options,
                  std::vector<CommitInfo>& commits, Progress& progress, PhaseTimes& times,
                  SeriesTree& series, std::vector<CommitMark>& marks) {
  git_repository* repo = repository.get();
  ProgressCounts& counts = progress.Counts();
  ObjectTable table;
  const size_t threads = options.Threads > 0 ? options.Threads : UsableCores();
  Workers workers(git_repository_path(repo), threads);
  if (options.Order == BlobOrder::Walk && threads > 1) {
    ReadWhileWalking(repository, options, threads, table, workers, progress, times, commits);
  } else {
    commits = WalkRevisions(repository, options.Ranges, options.FirstParent,
                            [&counts](const CommitInfo&) { ++counts.Commits; });
    counts.Commits = commits.size();
    times.Done("commits");
    progress.StartPhase(1);
    std::vector<TreeInfo*> fresh;
    for (size_t i = commits.size(); i-- > 0;) {
      bool made = false;
      TreeInfo* root = table.InternTree(commits[i].TreeId, made);
      if (made) fresh.push_back(root);
    }
    ReadTrees(workers, fresh, table, DefaultFileSpecs(), counts);
    times.Done("trees");
    progress.StartPhase(2);
    CountBlobs(workers, repo, table.BlobsInWalkOrder(), options.Order, progress);
  }
  std::vector<TreeInfo*> roots(commits.size());
  for (size_t i = 0; i < commits.size(); ++i) {
    bool made = false;
    roots[i] = table.InternTree(commits[i].TreeId, made);
  }
  times.Done("blobs");
  if (std::getenv("BRINDLE_HISTORY_TIMES") != nullptr)
    std::fprintf(stderr, "%zu commits, %zu trees, %zu blobs\n", commits.size(), table.TreeCount(),
                 table.BlobCount());
  RollUpTrees(table, table.Trees(), workers);

  progress.StartPhase(3);
  Odb odb;
  const int rc = git_repository_odb(&odb.odb, repo);
  if (rc < 0) throw Trouble{"cannot open the object database: " + GitReason()};
  marks.resize(commits.size());
  for (uint32_t i = 0; i < commits.size(); ++i) {
    const std::string revision = "commit " + Hex(commits[i].Id);
    CommitCounts commitCounts(repo, odb.odb, table, commits[i].TreeId, revision,
                              options.SkipMissing);
    series.AddCommit(i, roots[i], commitCounts);
    const std::vector<MissingObject> missing = MissingObjects(table, roots[i]);
    if (!missing.empty() && !options.SkipMissing) {
      try {
        ThrowMissing(missing.front().Id, missing.front().Path, revision);
      } catch (Trouble& trouble) {
        trouble.message += "; --skip-missing counts the rest";
        throw;
      }
    }
    for (const MissingObject& object : missing) marks[i].MissingPaths.push_back(object.Path);
    // A link's lookup runs wherever a tree with links below is gone into,
    // which is in every commit that holds one.
    for (const std::string& path : commitCounts.MissingLinks())
      marks[i].MissingPaths.push_back(path);
    ++counts.CommitsDone;
  }
  series.Finish();
  times.Done("series");
}

}  // namespace

HistoryOutput History(const Repository& repository, const HistoryOptions& options) {
  // The pack is mapped in windows of this size, and no more than this much
  // at once: beyond, the windows used least are let go, so a large pack read
  // whole does not stay in memory.
  git_libgit2_opts(GIT_OPT_SET_MWINDOW_SIZE, static_cast<size_t>(64) << 20);
  git_libgit2_opts(GIT_OPT_SET_MWINDOW_MAPPED_LIMIT, static_cast<size_t>(256) << 20);
  // Every object is read once and kept in the program's own form: libgit2's
  // cache of objects would only hold memory.
  git_libgit2_opts(GIT_OPT_ENABLE_CACHING, 0);
  PhaseTimes times;
  Progress progress(options.Progress);
  std::vector<CommitInfo> commits;
  SeriesTree series;
  std::vector<CommitMark> marks;
  CountCommits(repository, options, commits, progress, times, series, marks);

  std::string out;
  // About what a run and a commit take as text, so the output is not
  // copied as it grows.
  size_t runs = 0;
  for (const SeriesNode& node : series.Nodes()) runs += node.Runs.size() + 1;
  out.reserve(runs * 40 + commits.size() * 200);
  if (options.Output == HistoryOptions::Format::Csv) {
    AppendHistoryCsv(out, commits, marks, series);
  } else if (options.Output == HistoryOptions::Format::Page) {
    AppendHistoryPage(out, RepositoryTitle(repository.get()), commits, marks, series);
  } else {
    AppendHistoryJson(out, commits, marks, series);
  }
  times.Done("output");
  return {std::move(out), commits.size()};
}

}  // namespace brindle::history
