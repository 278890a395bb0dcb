// A tree of nodes as nested JSON objects, for the companion programs' JSON.
#ifndef BRINDLE_REPORT_JSON_TREE_H_
#define BRINDLE_REPORT_JSON_TREE_H_

#include <cstdint>
#include <string>

#include "report/depth_first.h"
#include "report/tree.h"

namespace brindle::report {

// Appends node 0 of `nodes` (each with Kind, Parent, Name and Children) and
// everything below it: each node an object that `fields(node, path)` opens
// ("{" and its fields) and that a directory follows with its "children"
// array. Paths as VisitDepthFirst makes them.
template <class Nodes, class Fields>
void AppendJsonTree(std::string& out, const Nodes& nodes, const std::string& rootPath,
                    char separator, Fields fields) {
  VisitDepthFirst(
      nodes, rootPath, separator,
      [&](int32_t index, const std::string& path) {
        const auto& node = nodes[static_cast<size_t>(index)];
        if (node.Parent >= 0 && nodes[static_cast<size_t>(node.Parent)].Children.front() != index)
          out += ',';
        fields(node, path);
        if (node.Kind == NodeKind::Module) {
          out += '}';
          return false;
        }
        out += ",\"children\":[";
        return true;
      },
      [&](int32_t) { out += "]}"; });
}

}  // namespace brindle::report

#endif  // BRINDLE_REPORT_JSON_TREE_H_
