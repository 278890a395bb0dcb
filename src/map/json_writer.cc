#include "map/json_writer.h"

#include "metrics/report_format.h"
#include "report/json_text.h"
#include "report/json_tree.h"

namespace brindle::map {

using report::AppendJsonNumber;
using report::AppendJsonString;
using report::Node;
using report::NodeKind;
using report::Tree;
namespace {

void AppendNodeFields(std::string& out, const Node& node) {
  out += ",\"members\":";
  AppendJsonNumber(out, node.Members);
  for (const CounterColumn& column : kCounterColumns) {
    out += ",\"";
    out += column.JsonName;
    out += "\":";
    AppendJsonNumber(out, node.Counts.*column.Field);
  }
}

}  // namespace

void WriteJson(const Tree& tree, std::string& out) {
  out += "{\"format\":\"brindle-map\",\"version\":1,\"separator\":";
  AppendJsonString(out, std::string(1, tree.Separator));
  out += ",\"directories_scanned\":";
  AppendJsonNumber(out, tree.DirectoriesScanned);
  out += ",\"tree\":";

  // A report's root path is never empty, so every path below it is the
  // parent's, the separator and the name.
  report::AppendJsonTree(out, tree.Nodes, tree.RootPath, tree.Separator,
                         [&](const Node& node) { AppendNodeFields(out, node); });
  out += "}\n";
}

}  // namespace brindle::map
