/*
 * Fills the history page's template with styles, data and scripts, and writes that data as one
 * JSON object. The object holds the counter columns, then the commits field by field, then the
 * nodes of the series tree. While the nodes are visited, PackSeries adds the counters and runs of
 * each to two byte strings, which follow the node list as base64. Nothing in those strings names a
 * node, so a reader has to take them in the order of the list. Everything is appended to the
 * caller's string.
 */
#include "history/page_writer.h"

#include <map>

#include "history/page_assets.h"
#include "metrics/report_format.h"
#include "report/depth_first.h"
#include "report/json_text.h"
#include "report/page_template.h"

namespace brindle::history {
namespace {

using report::AppendJsonNumber;
using report::AppendJsonString;

// Unsigned LEB128: seven bits a byte, the high bit set on all but the last.
void AppendVarint(std::string& bytes, uint64_t value) {
  // 300 becomes 0xAC 0x02: its low seven bits, 0x2C, with the high bit set, then the 2 that is
  // left. A 0 skips the loop and still takes one byte.
  while (value >= 0x80) {
    bytes += static_cast<char>((value & 0x7F) | 0x80);
    value >>= 7;
  }
  bytes += static_cast<char>(value);
}

// A signed value as an unsigned one, small either side of 0.
uint64_t ZigZag(int64_t value) {
  // The right shift gives all ones for a negative value and 0 otherwise, so 0, -1, 1, -2 become 0,
  // 1, 2, 3.
  return (static_cast<uint64_t>(value) << 1) ^ static_cast<uint64_t>(value >> 63);
}

// `bytes` as a JSON string of base64, which the page decodes with atob.
void AppendBase64(std::string& out, const std::string& bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  out += '"';
  size_t i = 0;
  // Goes through unsigned char, since a plain char may be signed: a byte from 0x80 up would then
  // set the high bits of `v` and spoil its neighbours.
  const auto byte = [&](size_t k) {
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes[k]));
  };
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t v = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
    for (int shift = 18; shift >= 0; shift -= 6) out += kDigits[(v >> shift) & 63];
  }
  // One byte left gives two digits and "==", two give three digits and "=". A single 0 byte is
  // written as "AA==".
  const size_t left = bytes.size() - i;
  if (left > 0) {
    const uint32_t v = byte(i) << 16 | (left == 2 ? byte(i + 1) << 8 : 0);
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    out += left == 2 ? kDigits[(v >> 6) & 63] : '=';
    out += '=';
  }
  out += '"';
}

void AppendId(std::string& out, const git_oid& id) {
  char hex[GIT_OID_HEXSZ + 1];
  git_oid_tostr(hex, sizeof hex, &id);
  AppendJsonString(out, hex);
}

// `item` writes one element and the commas are put in here. `first` belongs to the call, so lists
// can nest, as the parents of the commits do.
template <class Items, class Item>
void AppendList(std::string& out, const Items& items, Item item) {
  out += '[';
  bool first = true;
  for (const auto& each : items) {
    if (!first) out += ',';
    first = false;
    item(each);
  }
  out += ']';
}

void AppendColumns(std::string& out) {
  out += "\"counters\":";
  AppendList(out, kCounterColumns, [&](const CounterColumn& column) {
    out += '[';
    AppendJsonString(out, column.JsonName);
    out += ',';
    AppendJsonString(out, column.Label);
    out += ']';
  });
  // A ratio refers to its two counters by their JSON names, found by comparing member pointers; a
  // field that is no column gives an empty name.
  const auto nameOf = [](int64_t Counters::*field) {
    for (const CounterColumn& column : kCounterColumns)
      if (column.Field == field) return column.JsonName;
    return "";
  };
  out += ",\"ratios\":";
  AppendList(out, kRatioColumns, [&](const RatioColumn& column) {
    out += '[';
    for (const char* text : {column.JsonName, column.Label, column.About, nameOf(column.Numerator),
                             nameOf(column.Denominator)}) {
      if (text != column.JsonName) out += ',';
      AppendJsonString(out, text);
    }
    out += ']';
  });
}

void AppendCommits(std::string& out, const std::vector<CommitInfo>& commits,
                   const std::vector<CommitMark>& marks) {
  // Parents by their place in the list (-1: outside the range), which the
  // page follows without looking ids up.
  std::map<std::string, int64_t> place;
  char hex[GIT_OID_HEXSZ + 1];
  for (size_t i = 0; i < commits.size(); ++i) {
    git_oid_tostr(hex, sizeof hex, &commits[i].Id);
    // The first place wins if an id comes twice. With commits 1 and 2, where 1 has the parent 9
    // and 2 has the parents 1 and 9, the lists below read [[-1],[0,-1]].
    place.emplace(hex, static_cast<int64_t>(i));
  }
  // One array for each field, not one object for each commit: entry i of each belongs to the same
  // commit, so they must all be written from the same list in the same order.
  out += "\"commits\":{\"id\":";
  AppendList(out, commits, [&](const CommitInfo& commit) { AppendId(out, commit.Id); });
  out += ",\n\"parents\":";
  AppendList(out, commits, [&](const CommitInfo& commit) {
    AppendList(out, commit.Parents, [&](const git_oid& parent) {
      git_oid_tostr(hex, sizeof hex, &parent);
      const auto found = place.find(hex);
      AppendJsonNumber(out, found == place.end() ? -1 : found->second);
    });
  });
  out += ",\n\"time\":";
  AppendList(out, commits,
             [&](const CommitInfo& commit) { AppendJsonNumber(out, commit.CommitterTime); });
  out += ",\n\"author_time\":";
  AppendList(out, commits,
             [&](const CommitInfo& commit) { AppendJsonNumber(out, commit.AuthorTime); });
  out += ",\n\"subject\":";
  AppendList(out, commits,
             [&](const CommitInfo& commit) { AppendJsonString(out, commit.Subject); });
  // The commits counted without some of their objects: their place, then
  // the paths missing.
  out += ",\n\"missing\":[";
  bool first = true;
  // `marks` runs parallel to `commits`, so the index of a mark is the place of its commit.
  for (size_t i = 0; i < marks.size(); ++i) {
    if (marks[i].MissingPaths.empty()) continue;
    if (!first) out += ',';
    first = false;
    out += '[';
    AppendJsonNumber(out, static_cast<int64_t>(i));
    for (const std::string& path : marks[i].MissingPaths) {
      out += ',';
      AppendJsonString(out, path);
    }
    out += ']';
  }
  out += "]}";
}

// Each node's distinct counters, as differences from its version before,
// and its runs: where each begins, as the distance from the run before, and
// its version (0 for a run where the node is absent).
void PackSeries(const SeriesNode& node, std::string& versions, std::string& runs) {
  std::map<std::vector<int64_t>, uint64_t> known;
  std::vector<std::vector<int64_t>> order;
  std::vector<uint64_t> runVersion;
  std::vector<uint32_t> runFrom;
  // Puts a run of version 0 in front unless the node's own runs begin at 0, so the packed runs
  // cover the range from its start. A node with one present run from 3 gets the runs (0, 0) and
  // (3, 1), stored as 2, 0, 0, 3, 1.
  if (node.Runs.empty() || node.Runs.front().From > 0) {
    runFrom.push_back(0);
    runVersion.push_back(0);
  }
  for (const Run& run : node.Runs) {
    runFrom.push_back(run.From);
    if (!run.Present) {
      runVersion.push_back(0);
      continue;
    }
    std::vector<int64_t> values;
    for (const CounterColumn& column : kCounterColumns) values.push_back(run.Counts.*column.Field);
    // Versions count from 1, as 0 means absent. Counters seen before keep their first number, even
    // after other values came between: A, B, A gives the versions 1, 2, 1.
    const auto found = known.emplace(values, order.size() + 1);
    if (found.second) order.push_back(values);
    runVersion.push_back(found.first->second);
  }
  AppendVarint(versions, order.size());
  // The first version is taken against zeroes, so it is stored as its plain values. `before`
  // starts afresh for each node, which can thus be unpacked without the values of another.
  std::vector<int64_t> before(kCounterCount, 0);
  for (const auto& values : order) {
    for (size_t c = 0; c < kCounterCount; ++c)
      AppendVarint(versions, ZigZag(values[c] - before[c]));
    before = values;
  }
  AppendVarint(runs, runFrom.size());
  uint32_t from = 0;
  for (size_t k = 0; k < runFrom.size(); ++k) {
    // The runs must be in ascending order: the subtraction is unsigned, and a step back would wrap
    // to a huge distance.
    AppendVarint(runs, runFrom[k] - from);
    from = runFrom[k];
    AppendVarint(runs, runVersion[k]);
  }
}

}  // namespace

void AppendHistoryPageData(std::string& out, std::string_view title,
                           const std::vector<CommitInfo>& commits,
                           const std::vector<CommitMark>& marks, const SeriesTree& series) {
  out += "{\"format\":\"brindle-history-page\",\"title\":";
  AppendJsonString(out, title);
  out += ",\"root\":\".\",\"separator\":\"/\",";
  AppendColumns(out);
  out += ",\n";
  AppendCommits(out, commits, marks);
  // The nodes depth first, each its name and its number of children (-1
  // for a module), as the map's data lists them.
  const auto& nodes = series.Nodes();
  std::string versions;
  std::string runs;
  out += ",\n\"nodes\":[";
  bool first = true;
  report::VisitDepthFirst(
      nodes, "", '/',
      [&](int32_t index, const std::string&) {
        const SeriesNode& node = nodes[static_cast<size_t>(index)];
        if (!first) out += ',';
        first = false;
        // The list is flat, two entries a node: a root without children gives [".",0]. The number
        // of children is what lets a reader rebuild the tree.
        AppendJsonString(out, node.Name);
        out += ',';
        AppendJsonNumber(out, node.Kind == report::NodeKind::Module
                                  ? -1
                                  : static_cast<int64_t>(node.Children.size()));
        // Has to be called in the same visit that lists the node, since its place in both byte
        // strings is known by that order alone.
        PackSeries(node, versions, runs);
        return true;
      },
      [](int32_t) {});
  out += "],\n\"versions\":";
  AppendBase64(out, versions);
  out += ",\n\"runs\":";
  AppendBase64(out, runs);
  out += '}';
}

void AppendHistoryPage(std::string& out, std::string_view title,
                       const std::vector<CommitInfo>& commits, const std::vector<CommitMark>& marks,
                       const SeriesTree& series) {
  report::PageTemplate page(kHistoryPageHtml, out);
  if (page.UpTo("<!-- brindle-history:styles -->")) {
    out += "<style>\n";
    for (size_t k = 0; k < kHistoryPageStylesCount; ++k) out.append(*kHistoryPageStyles[k]);
    out += "</style>";
  }
  if (page.UpTo("<!-- brindle-history:data -->")) {
    out += "<script id=\"brindle-history\" type=\"application/json\">";
    AppendHistoryPageData(out, title, commits, marks, series);
    out += "</script>";
  }
  if (page.UpTo("<!-- brindle-history:scripts -->")) {
    out += "<script>\n";
    // The newline keeps a script that ends in a line comment from swallowing the start of the
    // next.
    for (size_t k = 0; k < kHistoryPageScriptsCount; ++k)
      out.append(*kHistoryPageScripts[k]).append("\n");
    out += "</script>";
  }
  page.Finish();
}

// "/home/me/project/.git/" loses its last slash, then its ".git", and gives "project"; a bare
// "/srv/git/tool.git" stays "tool.git". Only a name that is exactly ".git" is dropped, and not
// directly under the root, where no directory name would be left.
std::string RepositoryTitle(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  size_t cut = path.rfind('/');
  std::string_view name = cut == std::string_view::npos ? path : path.substr(cut + 1);
  // A work tree's git directory is named after the work tree.
  if (name == ".git" && cut != std::string_view::npos && cut > 0) {
    path = path.substr(0, cut);
    cut = path.rfind('/');
    name = cut == std::string_view::npos ? path : path.substr(cut + 1);
  }
  // The file system's root has no name of its own.
  return std::string(name.empty() ? path : name);
}

std::string RepositoryTitle(git_repository* repo) {
  // Null for a bare repository, which is then titled by the path of the repository itself.
  const char* workdir = git_repository_workdir(repo);
  return RepositoryTitle(workdir != nullptr ? workdir : git_repository_path(repo));
}

}  // namespace brindle::history
