#include "diff/console_writer.h"

#include "change/largest.h"
#include "metrics/ratio.h"
#include "metrics/report_format.h"
#include "report/depth_first.h"
#include "report/printable.h"

namespace brindle::diff {
namespace {

using change::DiffNode;
using change::Status;
using change::UnionTree;
using report::NodeKind;

// brindle's column header, and with the log's comment ratio column after it.
const std::string& Header() {
  static const std::string header = ColumnHeader(false);
  return header;
}
const std::string& HeaderWithCommentRatio() {
  // Runs once, on the first call. The label must not be longer than kRatioWidth: the subtraction
  // is unsigned and would wrap to a huge padding.
  static const std::string header = [] {
    const std::string label = kRatioColumns[0].Label;
    return Header() + std::string(kRatioWidth - label.size(), ' ') + label;
  }();
  return header;
}

// A number wider than its field is written in full, after one space, so
// figures never run together.
void AppendField(std::string& row, const std::string& text, size_t width) {
  // Text exactly as wide as its field takes the other branch too: seven digits in a field of 7 get
  // a space before them, and the rest of the row moves right by one.
  if (text.size() < width) {
    row.append(width - text.size(), ' ');
  } else if (!row.empty() && row.back() != ' ') {
    row += ' ';
  }
  row += text;
}

// Names come from the reports and the command line: shown whole, but with
// every control byte escaped, so that none reaches the terminal.
std::string Shown(const std::string& text) { return report::Printable(text, std::string::npos); }

// Gives 5 as "+5" and -3 as "-3", whose sign std::to_string supplies; zero stays bare.
std::string Signed(int64_t value) {
  if (value == 0) return "0";
  return (value > 0 ? "+" : "") + std::to_string(value);
}

std::string Label(std::string label, size_t width = NameWidth) {
  if (label.size() < width) label.resize(width, ' ');
  return label;
}

void AppendCounters(std::string& row, const Counters& counts, bool signs) {
  for (const CounterColumn& column : kCounterColumns) {
    const int64_t value = counts.*column.Field;
    AppendField(row, signs ? Signed(value) : std::to_string(value), column.Width);
  }
}

// What became of a node, as its row ends: its change, or for one that stayed
// the same (shown with --all) its size.
void AppendChangeRow(std::string& out, const std::string& label, const DiffNode& node,
                     size_t width = NameWidth, const std::string& about = {}) {
  std::string row = Label(label, width);
  if (node.State == Status::Same) {
    AppendCounters(row, node.After, false);
  } else {
    AppendCounters(row, Change(node), true);
  }
  row += ' ';
  row += StatusName(node.State);
  row += about;
  out += row;
  out += kEol;
}

std::string Modules(int64_t n) { return std::to_string(n) + (n == 1 ? " module" : " modules"); }

// For a directory's row among the largest changes, how many modules it
// stands for: all of them where it was added or removed whole, otherwise
// those that moved of all below it.
std::vector<std::string> DirectoryCounts(const UnionTree& tree) {
  std::vector<int64_t> all(tree.Nodes.size(), 0);
  std::vector<int64_t> moved(tree.Nodes.size(), 0);
  // Children come after their parent, so from the back each directory is
  // whole before it is added to the one above.
  for (size_t i = tree.Nodes.size(); i-- > 1;) {
    const DiffNode& node = tree.Nodes[i];
    if (node.Kind == NodeKind::Module) {
      all[i] = 1;
      moved[i] = node.State != Status::Same;
    }
    all[static_cast<size_t>(node.Parent)] += all[i];
    moved[static_cast<size_t>(node.Parent)] += moved[i];
  }
  std::vector<std::string> about(tree.Nodes.size());
  for (size_t i = 0; i < tree.Nodes.size(); ++i) {
    const DiffNode& node = tree.Nodes[i];
    if (node.Kind != NodeKind::Directory) continue;
    about[i] = node.State == Status::Changed
                   ? ", " + std::to_string(moved[i]) + " of " + Modules(all[i])
                   : ", " + Modules(all[i]);
  }
  return about;
}

void WriteHeading(const UnionTree& tree, const ConsoleOptions& options, std::string& out) {
  out += ": === brindle-diff";
  out += kEol;
  out += ": Before: " + Shown(options.BeforeName) + ", root " + Shown(tree.BeforeRoot) + kEol;
  out += ": After:  " + Shown(options.AfterName) + ", root " + Shown(tree.AfterRoot) + kEol;
  out += kEol;
}

// The root's counters on each side and their change, with the comment lines
// per code line of each side.
void WriteTotals(const UnionTree& tree, std::string& out) {
  out += HeaderWithCommentRatio() + kEol;
  const DiffNode& root = tree.Root();
  // Walks the addresses of the root's own two members, so the label can be chosen by address even
  // when both sides hold equal counts.
  for (const Counters* side : {&root.Before, &root.After}) {
    std::string row = Label(side == &root.Before ? "before" : "after");
    AppendCounters(row, *side, false);
    // The ratio comes padded to its field; only one that fills it needs a space.
    const std::string ratio = FormatRatio(side->CommentLines, side->CodeLines);
    if (ratio[0] != ' ' && row.back() != ' ') row += ' ';
    row += ratio;
    out += row + kEol;
  }
  std::string row = Label("change");
  AppendCounters(row, Change(root), true);
  out += row + kEol + kEol;
}

void WriteLargest(const UnionTree& tree, const std::vector<int32_t>& walk,
                  const ConsoleOptions& options, std::string& out) {
  const std::vector<int32_t> largest = LargestChanges(tree, walk, options.By, options.Largest);
  if (largest.empty()) return;
  // The label column is as wide as the longest path, so the figures stand
  // in their columns whatever the paths.
  std::vector<std::string> paths;
  size_t width = NameWidth;
  for (int32_t index : largest) {
    paths.push_back(Shown(tree.PathOf(index)));
    if (paths.back().size() >= width) width = paths.back().size() + 1;
  }
  const std::vector<std::string> about = DirectoryCounts(tree);
  out += std::string(": Largest changes by ") + kCounterColumns[options.By].Label + ":" + kEol;
  out += Header().substr(0, 1) + std::string(width - 1, ' ') + Header().substr(NameWidth) + kEol;
  for (size_t i = 0; i < largest.size(); ++i) {
    const auto index = static_cast<size_t>(largest[i]);
    AppendChangeRow(out, paths[i], tree.Nodes[index], width, about[index]);
  }
  out += kEol;
}

// One table per directory in walk order, as brindle writes them: a heading
// and rows where the directory has modules to show, its summary row after
// everything below it.
void WriteTables(const UnionTree& tree, const ConsoleOptions& options, std::string& out) {
  const auto shown = [&](const DiffNode& node) {
    return options.All || node.State != Status::Same;
  };
  report::VisitDepthFirst(
      tree.Nodes, "", '/',
      [&](int32_t index, const std::string& path) {
        const DiffNode& dir = tree.Nodes[static_cast<size_t>(index)];
        if (dir.Kind != NodeKind::Directory || !shown(dir)) return false;
        bool heading = false;
        for (int32_t child : dir.Children) {
          const DiffNode& module = tree.Nodes[static_cast<size_t>(child)];
          if (module.Kind != NodeKind::Module || !shown(module)) continue;
          if (!heading) {
            out += ": Directory: " + (path.empty() ? std::string(".") : Shown(path)) + kEol;
            out += Header() + kEol;
            heading = true;
          }
          AppendChangeRow(out, Shown(module.Name), module);
        }
        return true;
      },
      [&](int32_t index) {
        const DiffNode& dir = tree.Nodes[static_cast<size_t>(index)];
        AppendChangeRow(out, ":" + (index == 0 ? std::string(".") : Shown(dir.Name)), dir);
        out += kEol;
      });
}

void WriteClosing(const UnionTree& tree, std::string& out) {
  // Indexed by the value of Status, so the array needs a slot for each status, Same included,
  // though that count is not printed.
  int64_t counts[4] = {};
  for (const DiffNode& node : tree.Nodes) {
    if (node.Kind == NodeKind::Module) ++counts[static_cast<int>(node.State)];
  }
  out += ": Modules: " + std::to_string(counts[static_cast<int>(Status::Changed)]) + " changed, " +
         std::to_string(counts[static_cast<int>(Status::Added)]) + " added, " +
         std::to_string(counts[static_cast<int>(Status::Removed)]) + " removed" + kEol;
}

}  // namespace

void WriteConsole(const UnionTree& tree, const ConsoleOptions& options, std::string& out) {
  WriteHeading(tree, options, out);
  WriteTotals(tree, out);
  WriteLargest(tree, WalkOrder(tree), options, out);
  WriteTables(tree, options, out);
  WriteClosing(tree, out);
}

}  // namespace brindle::diff
