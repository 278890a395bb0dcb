/*
 * Writes a union tree as one JSON object: the format, its version and both roots, then the nodes.
 * AppendJsonTree walks them and calls back into AppendNodeFields for each node's status and its
 * two sides.
 */
#include "diff/json_writer.h"

#include "metrics/report_format.h"
#include "report/json_text.h"
#include "report/json_tree.h"

namespace brindle::diff {
namespace {

using change::DiffNode;
using change::StatusName;

using report::AppendJsonNumber;
using report::AppendJsonString;

// null marks a side where the node does not exist, apart from a module whose counters are zero.
void AppendSide(std::string& out, bool present, const Counters& counts) {
  if (!present) {
    out += "null";
    return;
  }
  char before = '{';
  for (const CounterColumn& column : kCounterColumns) {
    out += before;
    before = ',';
    AppendJsonString(out, column.JsonName);
    out += ':';
    AppendJsonNumber(out, counts.*column.Field);
  }
  out += '}';
}

// Begins with a comma because it continues an object already holding fields.
void AppendNodeFields(std::string& out, const DiffNode& node) {
  out += ",\"status\":\"";
  out += StatusName(node.State);
  out += "\",\"before\":";
  AppendSide(out, node.InBefore, node.Before);
  out += ",\"after\":";
  AppendSide(out, node.InAfter, node.After);
}

}  // namespace

void WriteJson(const change::UnionTree& tree, std::string& out) {
  out += "{\"format\":\"brindle-diff\",\"version\":1,\"old_root\":";
  AppendJsonString(out, tree.BeforeRoot);
  out += ",\"new_root\":";
  AppendJsonString(out, tree.AfterRoot);
  out += ",\"tree\":";

  report::AppendJsonTree(out, tree.Nodes, "", '/',
                         [&](const DiffNode& node) { AppendNodeFields(out, node); });
  out += "}\n";
}

}  // namespace brindle::diff
