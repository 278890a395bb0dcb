#include "map/page_base.h"

#include <vector>

#include "metrics/report_format.h"
#include "report/depth_first.h"
#include "report/json_text.h"

namespace brindle::map {
namespace {

using change::DiffNode;
using change::Status;
using change::UnionTree;
using report::AppendJsonNumber;
using report::AppendJsonString;
using report::AppendScriptNumber;
using report::NodeKind;

// The names of the values before the counters in an entry of "before" and
// of "removed", in the order AppendPageBase writes them.
constexpr const char* kBeforeFields[] = {"changed"};
constexpr const char* kRemovedFields[] = {"anchor", "path", "directory"};

template <typename Names>
void AppendNames(std::string& out, const char* key, const Names& names) {
  out += ",\"";
  out += key;
  out += "\":[";
  for (const auto& name : names) {
    if (&name != &names[0]) out += ',';
    AppendJsonString(out, name);
  }
  out += ']';
}

// The seven counters, each after a comma, as the page's own counters are
// written (a number a double would round as its text).
void AppendCounters(std::string& out, const Counters& counts) {
  for (const CounterColumn& column : kCounterColumns) {
    out += ',';
    AppendScriptNumber(out, counts.*column.Field);
  }
}

}  // namespace

void AppendPageBase(const UnionTree& tree, const report::Tree& after, std::string_view source,
                    std::string& out) {
  out += "{\"source\":";
  AppendJsonString(out, source);
  out += ",\"root\":";
  AppendJsonString(out, tree.BeforeRoot);
  std::vector<const char*> counters;
  for (const CounterColumn& column : kCounterColumns) counters.push_back(column.JsonName);
  AppendNames(out, "counters", counters);
  AppendNames(out, "before_fields", kBeforeFields);
  AppendNames(out, "removed_fields", kRemovedFields);

  // The page's place of each node of the union the new report has: the
  // place of its first row.
  constexpr int32_t kNone = -1;
  std::vector<int32_t> pageOf(tree.Nodes.size(), kNone);
  out += ",\"before\":[";
  int32_t place = 0;
  report::VisitDepthFirst(
      after.Nodes, "", '/',
      [&](int32_t index, const std::string&) {
        const auto node = static_cast<size_t>(tree.OfAfter[static_cast<size_t>(index)]);
        const DiffNode& diff = tree.Nodes[node];
        if (place > 0) out += ',';
        if (!diff.InBefore) {
          out += "null";
        } else {
          const bool firstRow = pageOf[node] == kNone;
          out += firstRow && diff.State != Status::Same ? "[1" : "[0";
          AppendCounters(out,
                         firstRow ? diff.Before : after.Nodes[static_cast<size_t>(index)].Counts);
          out += ']';
        }
        if (pageOf[node] == kNone) pageOf[node] = place;
        ++place;
        return true;
      },
      [](int32_t) {});
  out += "],\"removed\":[";

  // Each removed node's nearest directory above it that the new report has,
  // and the length of that directory's path, to cut it from the node's.
  std::vector<int32_t> anchorOf(tree.Nodes.size(), kNone);
  std::vector<size_t> pathLength(tree.Nodes.size(), 0);
  bool first = true;
  report::VisitDepthFirst(
      tree.Nodes, "", '/',
      [&](int32_t index, const std::string& path) {
        const auto i = static_cast<size_t>(index);
        const DiffNode& node = tree.Nodes[i];
        if (node.InAfter) {
          pathLength[i] = path.size();
          return node.Kind == NodeKind::Directory;
        }
        const auto parent = static_cast<size_t>(node.Parent);
        const int32_t anchor = tree.Nodes[parent].InAfter ? node.Parent : anchorOf[parent];
        anchorOf[i] = anchor;
        const size_t cut = pathLength[static_cast<size_t>(anchor)] + (anchor == 0 ? 0 : 1);
        if (!first) out += ',';
        first = false;
        out += '[';
        AppendJsonNumber(out, pageOf[static_cast<size_t>(anchor)]);
        out += ',';
        AppendJsonString(out, std::string_view(path).substr(cut));
        out += node.Kind == NodeKind::Directory ? ",1" : ",0";
        AppendCounters(out, node.Before);
        out += ']';
        return node.Kind == NodeKind::Directory;
      },
      [](int32_t) {});
  out += "]}";
}

}  // namespace brindle::map
