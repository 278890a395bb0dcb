#include "diff/json_writer.h"

#include "report/depth_first.h"
#include "report/json_text.h"

namespace brindle::diff {
namespace {

using report::AppendJsonNumber;
using report::AppendJsonString;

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

void AppendNodeFields(std::string& out, const DiffNode& node, const std::string& path) {
  out += "{\"name\":";
  AppendJsonString(out, node.Name);
  out += ",\"path\":";
  AppendJsonString(out, path);
  out += node.Kind == NodeKind::Directory ? ",\"kind\":\"directory\"" : ",\"kind\":\"module\"";
  out += ",\"status\":\"";
  out += StatusName(node.State);
  out += "\",\"before\":";
  AppendSide(out, node.InBefore, node.Before);
  out += ",\"after\":";
  AppendSide(out, node.InAfter, node.After);
}

}  // namespace

void WriteJson(const UnionTree& tree, std::string& out) {
  out += "{\"format\":\"brindle-diff\",\"version\":1,\"old_root\":";
  AppendJsonString(out, tree.BeforeRoot);
  out += ",\"new_root\":";
  AppendJsonString(out, tree.AfterRoot);
  out += ",\"tree\":";

  report::VisitDepthFirst(
      tree.Nodes, "", '/',
      [&](int32_t index, const std::string& path) {
        const DiffNode& node = tree.Nodes[static_cast<size_t>(index)];
        const DiffNode* parent =
            node.Parent < 0 ? nullptr : &tree.Nodes[static_cast<size_t>(node.Parent)];
        if (parent && parent->Children.front() != index) out += ',';
        AppendNodeFields(out, node, path);
        if (node.Kind == NodeKind::Module) {
          out += '}';
          return false;
        }
        out += ",\"children\":[";
        return true;
      },
      [&](int32_t) { out += "]}"; });
  out += "}\n";
}

}  // namespace brindle::diff
