// A tree of nodes as nested JSON objects, for the companion programs' JSON.
#ifndef BRINDLE_REPORT_JSON_TREE_H_
#define BRINDLE_REPORT_JSON_TREE_H_

#include <cstdint>
#include <string>

#include "report/depth_first.h"
#include "report/json_text.h"
#include "report/tree.h"

namespace brindle::report {

// Appends node 0 of `nodes` (each with Kind, Parent, Name and Children) and
// everything below it: each node an object of its "name", "path" and "kind",
// then the fields `fields(node)` appends (each after a comma), and for
// a directory its "children" array. Paths as VisitDepthFirst makes them.
template <class Nodes, class Fields>
void AppendJsonTree(std::string& out, const Nodes& nodes, const std::string& rootPath,
                    char separator, Fields fields) {
  VisitDepthFirst(
      nodes, rootPath, separator,
      [&](int32_t index, const std::string& path) {
        const auto& node = nodes[static_cast<size_t>(index)];
        if (node.Parent >= 0 && nodes[static_cast<size_t>(node.Parent)].Children.front() != index)
          out += ',';
        out += "{\"name\":";
        AppendJsonString(out, node.Name);
        out += ",\"path\":";
        AppendJsonString(out, path);
        out +=
            node.Kind == NodeKind::Directory ? ",\"kind\":\"directory\"" : ",\"kind\":\"module\"";
        fields(node);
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
