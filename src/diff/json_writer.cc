#include "diff/json_writer.h"

#include <vector>

#include "map/json_text.h"

namespace brindle::diff {
namespace {

using map::AppendJsonNumber;
using map::AppendJsonString;

void AppendSide(std::string& out, bool present, const Counters& counts) {
  if (!present) {
    out += "null";
    return;
  }
  for (int c = 0; c < kColumnCount; ++c) {
    out += c == 0 ? "{\"" : ",\"";
    out += ColumnJsonName(c);
    out += "\":";
    AppendJsonNumber(out, counts.*kColumns[c]);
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

  // Depth first without recursion: a tree may be thousands of levels deep.
  struct Frame {
    int32_t Node;
    size_t Next;        // the next child to write
    size_t PathLength;  // the length of `path` that is this node's
  };
  std::string path;
  std::vector<Frame> stack;
  const auto open = [&](int32_t index) {
    const DiffNode& node = tree.Nodes[static_cast<size_t>(index)];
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
    const DiffNode& node = tree.Nodes[static_cast<size_t>(frame.Node)];
    if (frame.Next == node.Children.size()) {
      out += "]}";
      stack.pop_back();
      continue;
    }
    if (frame.Next > 0) out += ',';
    const int32_t child = node.Children[frame.Next++];
    path.resize(frame.PathLength);
    if (frame.Node != 0) path += '/';
    path += tree.Nodes[static_cast<size_t>(child)].Name;
    open(child);  // may grow the stack, so `frame` is not used after it
  }
  out += "}\n";
}

}  // namespace brindle::diff
