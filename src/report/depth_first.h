// A walk of a tree of nodes in the report's order, without recursion: a
// tree may be thousands of levels deep.
#ifndef BRINDLE_REPORT_DEPTH_FIRST_H_
#define BRINDLE_REPORT_DEPTH_FIRST_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace brindle::report {

// `nodes[i]` has `Name` and `Children` (indices into `nodes`), node 0 is the
// root. Calls enter(index, path) for each node, a parent before its
// children, where `path` is `rootPath` for the root and below it the
// parent's path, `separator` (none after an empty root path) and the name;
// when enter returns true the node's children are visited next, and
// leave(index) is called after the last of them. A node whose enter returns
// false is left at once, without a call of leave.
template <class Nodes, class Enter, class Leave>
void VisitDepthFirst(const Nodes& nodes, const std::string& rootPath, char separator, Enter enter,
                     Leave leave) {
  struct Frame {
    int32_t Node;
    size_t Next;        // the next child to visit
    size_t PathLength;  // the length of `path` that is this node's
  };
  std::string path = rootPath;
  std::vector<Frame> stack;
  if (enter(int32_t{0}, path)) stack.push_back({0, 0, path.size()});
  while (!stack.empty()) {
    Frame& frame = stack.back();
    const auto& node = nodes[static_cast<size_t>(frame.Node)];
    if (frame.Next == node.Children.size()) {
      const int32_t done = frame.Node;
      stack.pop_back();
      leave(done);
      continue;
    }
    const int32_t child = node.Children[frame.Next++];
    path.resize(frame.PathLength);
    if (!path.empty() || frame.Node != 0) path += separator;
    path += nodes[static_cast<size_t>(child)].Name;
    const size_t length = path.size();
    // `frame` may not survive a push, so it is not used after this.
    if (enter(child, static_cast<const std::string&>(path))) stack.push_back({child, 0, length});
  }
}

}  // namespace brindle::report

#endif  // BRINDLE_REPORT_DEPTH_FIRST_H_
