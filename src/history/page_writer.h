// The history as one self-contained HTML page: the chart of each directory
// over the commits beside the map of a commit, drawn by the map's scripts.
#ifndef BRINDLE_HISTORY_PAGE_WRITER_H_
#define BRINDLE_HISTORY_PAGE_WRITER_H_

#include <git2.h>

#include <string>
#include <string_view>
#include <vector>

#include "history/json_writer.h"
#include "history/revision_walk.h"
#include "history/series.h"

namespace brindle::history {

// The page's data: the commits, the union tree in depth-first order, and
// each node's distinct counters and its runs over them packed as base64 of
// variable-length integers, so that a long history stays a page a browser
// loads (git's own history: 145 MB of JSON, about a seventh of that here).
void AppendHistoryPageData(std::string& out, std::string_view title,
                           const std::vector<CommitInfo>& commits,
                           const std::vector<CommitMark>& marks, const SeriesTree& series);

// The whole page, its data and scripts inside.
void AppendHistoryPage(std::string& out, std::string_view title,
                       const std::vector<CommitInfo>& commits, const std::vector<CommitMark>& marks,
                       const SeriesTree& series);

// The name a page of the repository's history is titled by: its work
// tree's directory, or for a bare repository its own.
std::string RepositoryTitle(std::string_view path);
std::string RepositoryTitle(git_repository* repo);

}  // namespace brindle::history

#endif  // BRINDLE_HISTORY_PAGE_WRITER_H_
