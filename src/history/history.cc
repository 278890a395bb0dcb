#include "history/history.h"

#include <memory>

#include "history/csv_writer.h"
#include "history/entry_rules.h"
#include "history/json_writer.h"
#include "history/link_target.h"
#include "history/page_writer.h"
#include "history/process.h"
#include "history/progress.h"
#include "history/revision_walk.h"
#include "history/series.h"
#include "history/tree_reader.h"
#include "history/tree_rollup.h"
#include "history/workers.h"

namespace brindle::history {
namespace {

std::string Hex(const git_oid& id) {
  char hex[GIT_OID_HEXSZ + 1];
  git_oid_tostr(hex, sizeof hex, &id);
  return hex;
}

struct Odb {
  git_odb* odb = nullptr;
  ~Odb() { git_odb_free(odb); }
};

}  // namespace

std::string History(git_repository* repo, const HistoryOptions& options) {
  Progress progress(options.Progress);
  ProgressCounts& counts = progress.Counts();
  std::vector<CommitInfo> commits = WalkRevisions(repo, options.Ranges, options.FirstParent);
  counts.Commits = commits.size();

  ObjectTable table;
  std::vector<TreeInfo*> roots(commits.size());
  std::vector<TreeInfo*> fresh;
  for (size_t i = commits.size(); i-- > 0;) {
    bool made = false;
    roots[i] = table.InternTree(commits[i].TreeId, made);
    if (made) fresh.push_back(roots[i]);
  }
  Workers workers(git_repository_path(repo),
                  options.Threads > 0 ? options.Threads : UsableCores());
  progress.StartPhase(1);
  ReadTrees(workers, fresh, table, DefaultPatterns(), counts);
  progress.StartPhase(2);
  CountBlobs(workers, table.BlobsInWalkOrder(), options.Order, counts);
  RollUpTrees(table.Trees());

  progress.StartPhase(3);
  Odb odb;
  const int rc = git_repository_odb(&odb.odb, repo);
  if (rc < 0) throw HistoryError{"cannot open the object database: " + GitMessage(rc)};
  LinkResolver resolver(repo);
  SeriesTree series;
  std::vector<CommitMark> marks(commits.size());
  for (uint32_t i = 0; i < commits.size(); ++i) {
    CommitCounts commitCounts(odb.odb, table, resolver, commits[i].TreeId);
    series.AddCommit(i, roots[i], commitCounts);
    std::vector<std::string> missing = MissingPaths(roots[i]);
    if (roots[i]->LinksBelow) {
      // A link's lookup runs only where its directory is gone into, which
      // is every commit for a tree with links below.
      const auto& links = commitCounts.MissingLinks();
      missing.insert(missing.end(), links.begin(), links.end());
    }
    if (!missing.empty() && !options.SkipMissing) {
      throw HistoryError{"object missing in commit " + Hex(commits[i].Id) + " at " +
                         Quoted(missing.front()) +
                         " (a shallow or partial clone?); --skip-missing counts the rest"};
    }
    marks[i].MissingPaths = std::move(missing);
    ++counts.CommitsDone;
  }
  series.Finish();

  std::string out;
  if (options.Output == HistoryOptions::Format::Csv) {
    AppendHistoryCsv(out, commits, marks, series);
  } else if (options.Output == HistoryOptions::Format::Page) {
    AppendHistoryPage(out, RepositoryTitle(repo), commits, marks, series);
  } else {
    AppendHistoryJson(out, commits, marks, series);
  }
  return out;
}

}  // namespace brindle::history
