#include "map/text_writer.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "metrics/ratio.h"
#include "metrics/report_format.h"
#include "report/printable.h"

namespace brindle::map {
namespace {

using report::Node;
using report::NodeKind;
using report::Tree;

constexpr size_t kIndent = 2;
constexpr size_t kGap = 2;  // spaces before each number column
constexpr char kPathLabel[] = "Path";

// A name as the table shows it: whole, with every control byte, which would
// move the cursor or end the line, as \xHH.
std::string Shown(const std::string& name) { return report::Printable(name, std::string::npos); }

// How many columns a text takes on a terminal: one for each character of
// its UTF-8, so that names in other scripts keep the table aligned.
size_t Columns(const std::string& text) {
  size_t columns = 0;
  for (char c : text) columns += (static_cast<unsigned char>(c) & 0xc0) != 0x80;
  return columns;
}

std::string Ratio(const Counters& counts) {
  const RatioColumn& column = kRatioColumns[0];
  std::string text = FormatRatio(counts.*column.Numerator, counts.*column.Denominator);
  text.erase(0, text.find_first_not_of(' '));
  return text;
}

struct Row {
  int32_t Node;
  size_t Depth;
  size_t Columns;  // of its indentation and path
};

// The rows in the order they are written: depth first, without recursion,
// as deep as asked.
std::vector<Row> Rows(const Tree& tree, const TextOptions& options) {
  std::vector<Row> rows;
  std::vector<Row> pending{{0, 0, Columns(Shown(tree.RootPath))}};
  std::vector<int32_t> below;
  while (!pending.empty()) {
    const Row row = pending.back();
    pending.pop_back();
    rows.push_back(row);
    if (row.Depth == options.Depth) continue;
    below.clear();
    for (int32_t child : tree.Nodes[static_cast<size_t>(row.Node)].Children) {
      if (tree.Nodes[static_cast<size_t>(child)].Kind == NodeKind::Directory)
        below.push_back(child);
    }
    if (options.Sort >= 0) {
      const auto field = kCounterColumns[options.Sort].Field;
      std::stable_sort(below.begin(), below.end(), [&](int32_t a, int32_t b) {
        return tree.Nodes[static_cast<size_t>(a)].Counts.*field >
               tree.Nodes[static_cast<size_t>(b)].Counts.*field;
      });
    }
    // Below the root a path is its parent's, the separator and the name.
    const size_t parentPath = row.Depth == 0 ? 0 : row.Columns - row.Depth * kIndent + 1;
    for (auto it = below.rbegin(); it != below.rend(); ++it) {
      const size_t name = Columns(Shown(tree.Nodes[static_cast<size_t>(*it)].Name));
      pending.push_back({*it, row.Depth + 1, (row.Depth + 1) * kIndent + parentPath + name});
    }
  }
  return rows;
}

void AppendRight(std::string& line, const std::string& text, size_t width) {
  line.append(kGap + width - std::min(width, text.size()), ' ');
  line += text;
}

}  // namespace

void WriteText(const Tree& tree, const TextOptions& options, std::string& out) {
  const std::vector<Row> rows = Rows(tree, options);

  // Every column as wide as its widest entry, the header's label included.
  size_t pathWidth = sizeof kPathLabel - 1;
  size_t widths[kCounterCount];
  for (size_t c = 0; c < kCounterCount; ++c)
    widths[c] = std::char_traits<char>::length(kCounterColumns[c].Label);
  size_t ratioWidth = std::char_traits<char>::length(kRatioColumns[0].Label);
  for (const Row& row : rows) {
    const Counters& counts = tree.Nodes[static_cast<size_t>(row.Node)].Counts;
    pathWidth = std::max(pathWidth, row.Columns);
    for (size_t c = 0; c < kCounterCount; ++c)
      widths[c] = std::max(widths[c], std::to_string(counts.*kCounterColumns[c].Field).size());
    ratioWidth = std::max(ratioWidth, Ratio(counts).size());
  }

  std::string line = kPathLabel;
  line.resize(pathWidth, ' ');
  for (size_t c = 0; c < kCounterCount; ++c) AppendRight(line, kCounterColumns[c].Label, widths[c]);
  AppendRight(line, kRatioColumns[0].Label, ratioWidth);
  out += line + "\n";

  // The path of the row being written, cut back to its parent's before each.
  std::string path;
  std::vector<size_t> pathAt;  // the length of the path at each depth
  for (const Row& row : rows) {
    const Node& node = tree.Nodes[static_cast<size_t>(row.Node)];
    pathAt.resize(row.Depth);
    if (row.Depth == 0) {
      path = Shown(tree.RootPath);
    } else {
      path.resize(row.Depth == 1 ? 0 : pathAt[row.Depth - 1]);
      if (row.Depth > 1) path += tree.Separator;
      path += Shown(node.Name);
    }
    pathAt.push_back(path.size());
    line.assign(row.Depth * kIndent, ' ');
    line += path;
    line.append(pathWidth - row.Columns, ' ');
    for (size_t c = 0; c < kCounterCount; ++c)
      AppendRight(line, std::to_string(node.Counts.*kCounterColumns[c].Field), widths[c]);
    AppendRight(line, Ratio(node.Counts), ratioWidth);
    out += line + "\n";
  }
}

}  // namespace brindle::map
