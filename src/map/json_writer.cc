#include "map/json_writer.h"

#include <vector>

#include "metrics/report_format.h"
#include "report/json_text.h"

namespace brindle::map {

using report::AppendJsonNumber;
using report::AppendJsonString;
using report::Node;
using report::NodeKind;
using report::Tree;
namespace {

void AppendNodeFields(std::string& out, const Node& node, const std::string& path) {
  out += "{\"name\":";
  AppendJsonString(out, node.Name);
  out += ",\"path\":";
  AppendJsonString(out, path);
  out += node.Kind == NodeKind::Directory ? ",\"kind\":\"directory\"" : ",\"kind\":\"module\"";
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

  // Depth first without recursion: a tree may be thousands of levels deep.
  struct Frame {
    int32_t node;
    size_t next;        // the next child to write
    size_t pathLength;  // the length of `path` that is this node's
  };
  std::string path = tree.RootPath;
  std::vector<Frame> stack;
  auto open = [&](int32_t index) {
    const Node& node = tree.Nodes[static_cast<size_t>(index)];
    AppendNodeFields(out, node, path);
    if (node.Kind == NodeKind::Module) {
      out += '}';
      return;
    }
    out += ",\"children\":[";
    stack.push_back({index, 0, path.size()});
  };
  open(0);
  while (!stack.empty()) {
    Frame& frame = stack.back();
    const Node& node = tree.Nodes[static_cast<size_t>(frame.node)];
    if (frame.next == node.Children.size()) {
      out += "]}";
      stack.pop_back();
      continue;
    }
    if (frame.next > 0) out += ',';
    const int32_t child = node.Children[frame.next++];
    path.resize(frame.pathLength);
    path += tree.Separator;
    path += tree.Nodes[static_cast<size_t>(child)].Name;
    open(child);  // may grow the stack, so `frame` is not used after it
  }
  out += "}\n";
}

}  // namespace brindle::map
