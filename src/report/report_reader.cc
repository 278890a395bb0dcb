#include "report/report_reader.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "metrics/metrics.h"
#include "metrics/report_format.h"
#include "report/printable.h"

namespace brindle::report {
namespace {

// The texts the grammar expects, beside those of the lines' kinds
// (report_lines.h), as it matches them and as its messages show them.
constexpr std::string_view kHome = kHomeDirectory;
// What is left of ": *** Illegal file specification: X" after ": *** ".
constexpr size_t kStopMarker = 6;

constexpr size_t kConsoleNumbers = kCounterCount;
constexpr size_t kLogNumbers = kCounterCount + kRatioCount;

std::string Shown(std::string_view start, const char* rest) {
  return "'" + std::string(start) + rest + "'";
}
std::string Banner() { return Shown(kTitle, "..."); }
std::string HomeLine() { return Shown(kHome, "..."); }
std::string HeadingLine() { return Shown(kHeading, "..."); }
std::string ScannedLine() { return Shown(kScanned, "N"); }
std::string DoneLine() { return "'" + std::string(kDone) + "'"; }
std::string CreditLine() { return Shown(kCreditIndent, "..."); }

// A line found where another was expected, as a message shows it.
std::string Quote(std::string_view line) { return "'" + Printable(line, kShownLine) + "'"; }

std::string Decimal(int64_t value) { return std::to_string(value); }
std::string Decimal(size_t value) { return std::to_string(value); }

std::string Counted(int64_t n, const char* one, const char* many) {
  return Decimal(n) + " " + (n == 1 ? one : many);
}

// Plain decimal without sign; false for anything else or beyond 64 bits.
bool ParseCount(std::string_view text, int64_t& value) {
  if (!AllDigits(text)) return false;
  uint64_t v = 0;
  for (char c : text) {
    const auto digit = static_cast<uint64_t>(c - '0');
    if (v > (static_cast<uint64_t>(INT64_MAX) - digit) / 10) return false;
    v = v * 10 + digit;
  }
  value = static_cast<int64_t>(v);
  return true;
}

// The last component of a root path by the rule of the build that wrote it:
// after the last "/" on POSIX, after the last "\" or ":" on Windows.
std::string_view LabelOf(std::string_view path, char separator) {
  size_t start = path.size();
  auto delimits = [separator](char c) { return c == separator || (separator == '\\' && c == ':'); };
  while (start > 0 && !delimits(path[start - 1])) --start;
  return path.substr(start);
}

// A summary-style label: ":" NAME " (" MEMBERS ")".
bool ParseSummaryLabel(std::string_view label, std::string_view& name, int64_t& members) {
  if (label.size() < 5 || label.front() != ':' || label.back() != ')') return false;
  const size_t open = label.rfind(" (");
  if (open == std::string_view::npos || open < 1) return false;
  name = label.substr(1, open - 1);
  return ParseCount(label.substr(open + 2, label.size() - open - 3), members) && members > 0;
}

struct Row {
  std::string_view Label;  // trailing spaces left out: they cannot be told from the padding
  Counters Counts{};
};

class Reader {
 public:
  Reader(ByteSource& source, char nativeSeparator, Tree& tree, ReadError& error)
      : lines_(source), native_(nativeSeparator), tree_(tree), error_(error) {}

  bool Read() {
    if (!lines_.Start()) return Fail("");
    if (!ReadPreamble() || !ReadBody()) return false;
    if (lines_.Stopped().Why != Stop::None) return Fail("");
    if (!lines_.Cut()) return true;
    ++line_;
    return Fail("expected the end of the report after " + DoneLine() +
                ", found a line without a line end");
  }

 private:
  bool Next(Line& line) {
    if (!lines_.Next(line)) return false;
    ++line_;
    return true;
  }
  bool PeekNext(Line& line) { return lines_.Peek(line); }

  // A refusal of the line source (the input is no report, or could not be
  // read on) comes before anything the grammar makes of the lines it got.
  bool Fail(std::string message) {
    const StopPlace& stop = lines_.Stopped();
    if (stop.Why != Stop::None) return FailStopped(stop);
    error_.Line = line_;
    error_.Message = std::move(message);
    return false;
  }
  bool FailStopped(const StopPlace& stop) {
    error_.Line = stop.Line;
    error_.Column = 0;
    switch (stop.Why) {
      case Stop::Empty:
        error_.Message = "the file is empty: a report begins with the banner " + Banner();
        break;
      case Stop::Binary:
        error_.Column = stop.Column;
        error_.Message = "this is not a report but binary data: a NUL byte (byte " +
                         Decimal(stop.Byte) + " of the file), which no report holds";
        break;
      case Stop::NotReport:
        error_.Message = "this is not a brindle report: expected the banner " + Banner() +
                         ", found " +
                         (stop.Found.empty() ? std::string("an empty line") : Quote(stop.Found));
        break;
      case Stop::TooLong:
        error_.Message = "this line is longer than any line of a report (" +
                         Decimal(kMaxLineBytes >> 20) + " MiB): this is not a report";
        break;
      case Stop::ReadFailed:
      case Stop::None:
        error_.Message = "the text could not be read to its end";
        break;
    }
    return false;
  }
  bool FailAtEnd(const std::string& expected) {
    ++line_;
    if (lines_.Cut()) {
      return Fail(
          "the report ends early, in the middle of this line (it has no line end): "
          "the run was stopped or failed, or the text was cut short");
    }
    return Fail("the report ends early, where " + expected +
                " was expected: the run was stopped or failed, or the text was cut short");
  }
  bool FailFound(const std::string& expected, std::string_view found) {
    return Fail("expected " + expected + ", found " +
                (found.empty() ? "an empty line" : Quote(found)));
  }
  bool FailRun(std::string_view line) {
    std::string text = Printable(line, kShownLine);
    Line next;
    if (PeekNext(next)) text += " " + Printable(next.Text, kShownLine);
    return Fail("the run failed: " + text);
  }

  std::string_view TopPath() const {
    return std::string_view(openPath_).substr(0, openLengths_.back());
  }
  // A path of the tree as a message shows it.
  std::string TopShown() const { return Printable(TopPath()); }

  bool ReadPreamble() {
    Line line;
    if (!Next(line)) return FailAtEnd("the banner " + Banner());
    if (line.Kind == LineKind::Empty && !Next(line))
      return FailAtEnd("the banner " + Banner());  // the console's first line
    if (line.Kind != LineKind::Banner)
      return FailFound("the banner " + Banner() + " of a brindle report", line.Text);
    if (!Next(line)) return FailAtEnd("the banner's second line");
    // A column header has the credit's indent too.
    if (line.Kind != LineKind::Credit && line.Kind != LineKind::ConsoleHeader &&
        line.Kind != LineKind::LogHeader)
      return FailFound("the banner's second line " + CreditLine(), line.Text);
    if (!Next(line)) return FailAtEnd("the empty line after the banner");
    if (line.Kind != LineKind::Empty)
      return FailFound("the empty line after the banner", line.Text);
    for (;;) {
      if (!Next(line)) return FailAtEnd(HomeLine());
      if (line.Kind == LineKind::Unrecognized) continue;
      if (line.Kind == LineKind::IllegalSpec)
        return Fail("the run stopped: " + Printable(line.Text.substr(kStopMarker)));
      if (line.Kind == LineKind::Home) break;
      return FailFound(HomeLine(), line.Text);
    }
    tree_ = Tree(std::string(line.Text.substr(kHome.size())));
    if (!Next(line)) return FailAtEnd("the empty line after the home directory");
    if (line.Kind == LineKind::NoSuchDirectory)
      return Fail("the run stopped: no such directory " + Printable(tree_.RootPath));
    if (line.Kind != LineKind::Empty)
      return FailFound("the empty line after the home directory", line.Text);
    return true;
  }

  bool ReadBody() {
    open_ = {0};
    openPath_ = tree_.RootPath;
    openLengths_ = {openPath_.size()};
    Line line;
    for (;;) {
      if (!Next(line)) return FailAtEnd(ExpectedInBody());
      if (line.Kind == LineKind::Heading) {
        if (!OpenDirectory(line.Text.substr(kHeading.size())) || !ReadTable()) return false;
      } else if (line.Kind == LineKind::Scanned) {
        return ReadClosing(line);
      } else if (line.Kind == LineKind::FailureReport) {
        return FailRun(line.Text);
      } else if (!ReadSummary(line)) {
        return false;
      }
    }
  }

  std::string ExpectedInBody() const {
    if (open_.empty()) return ScannedLine();
    return "the summary row of " + TopShown();
  }

  // A heading opens its directory, and the ones between it and the directory
  // open above it, which have no files of their own. The path of every open
  // directory is a prefix of the one of the last: only that one is kept.
  bool OpenDirectory(std::string_view path) {
    if (open_.empty()) return FailFound(ScannedLine() + " after the root's summary row", path);
    const int32_t top = open_.back();
    const std::string_view topPath = TopPath();
    Node& topNode = tree_.Nodes[static_cast<size_t>(top)];
    if (path == topPath) {
      if (topNode.HasFiles || !topNode.Children.empty())
        return Fail("a second table of " + TopShown());
      topNode.HasFiles = true;
      return true;
    }
    if (!StartsWith(path, topPath) || path.size() < topPath.size() + 2) {
      return Fail("expected the summary row of " + TopShown() +
                  " or a directory below it, found the heading of " + Quote(path));
    }
    const char separator = path[topPath.size()];
    if (separator != '/' && separator != '\\') {
      return Fail("expected a directory below " + TopShown() + ", found the heading of " +
                  Quote(path));
    }
    if (!separator_) separator_ = separator;
    if (separator != *separator_) {
      return Fail("the path " + Quote(path) + " is joined with " + std::string(1, separator) +
                  ", the ones before with " + std::string(1, *separator_));
    }
    std::string_view rest = path.substr(topPath.size() + 1);
    int32_t parent = top;
    openPath_.resize(topPath.size());
    for (;;) {
      const size_t cut = rest.find(separator);
      std::string_view name = rest.substr(0, cut);
      if (name.empty()) return Fail("the path " + Quote(path) + " has an empty name in it");
      openPath_ += separator;
      openPath_ += name;
      parent = tree_.AddChild(parent, NodeKind::Directory, std::string(name));
      open_.push_back(parent);
      openLengths_.push_back(openPath_.size());
      if (cut == std::string_view::npos) break;
      rest = rest.substr(cut + 1);
    }
    tree_.Nodes[static_cast<size_t>(parent)].HasFiles = true;
    return true;
  }

  // The column header and the rows of the directory just opened: module rows,
  // led by the row of the files with an empty base name when there are such.
  bool ReadTable() {
    Line line;
    if (!Next(line)) return FailAtEnd("the column header of a table");
    const bool log = line.Kind == LineKind::LogHeader;
    if (log_ && *log_ != log) {
      return Fail(std::string("this table's header ") + (log ? "has" : "lacks") +
                  " the four ratio columns, the first one's " + (log ? "lacked" : "had") + " them");
    }
    log_ = log;
    const int32_t dir = open_.back();
    for (bool first = true;; first = false) {
      Line next;
      if (!PeekNext(next)) return FailAtEnd(first ? "a module row" : ExpectedInBody());
      if (!first && (next.Kind == LineKind::Heading || next.Kind == LineKind::Scanned ||
                     next.Kind == LineKind::FailureReport))
        return true;
      // The text's last line, cut from its empty line if it is the summary
      // row: the reading of summary rows tells which it was.
      if (!first && !next.HasFollowing) return true;
      const bool summaryStyle = next.FollowedByEmpty;
      if (summaryStyle && !first) return true;  // the summary row that ends the table
      Next(line);
      if (line.Kind == LineKind::Empty) return FailFound("a module row", line.Text);
      if (line.Kind == LineKind::FailureReport) return FailRun(line.Text);
      Row row;
      if (!SplitRow(line.Text, row)) return false;
      std::string_view name = row.Label;
      int64_t members = 1;
      if (summaryStyle) {
        if (!ParseSummaryLabel(row.Label, name, members) || !name.empty()) {
          if (MembersTooLarge(row.Label)) return false;
          return FailFound(
              "a module row, or the row ': (N)' of the files with an empty base name, followed by "
              "module rows",
              line.Text);
        }
      }
      if (!Renders(line.Text, summaryStyle, name, members, row.Counts)) return false;
      const int32_t module = tree_.AddChild(dir, NodeKind::Module, std::string(name));
      Node& node = tree_.Nodes[static_cast<size_t>(module)];
      node.Members = members;
      node.Counts = row.Counts;
      if (!AddUp(dir, members, row.Counts)) return false;
      if (summaryStyle) Next(line);  // its empty line
    }
  }

  // A summary row closes the directory open last.
  bool ReadSummary(const Line& line) {
    if (open_.empty()) return FailFound(ScannedLine() + " after the root's summary row", line.Text);
    const int32_t dir = open_.back();
    Node& node = tree_.Nodes[static_cast<size_t>(dir)];
    // Made only for a message: a deep tree has long paths.
    const auto expected = [&] { return "the summary row of " + TopShown(); };
    if (!line.FollowedByEmpty) {
      if (!line.HasFollowing) {
        // The text ends at this row, whatever it is: it was cut short.
        Row row;
        std::string_view name;
        int64_t members = 0;
        const bool summary = log_ && SplitRow(line.Text, row) &&
                             ParseSummaryLabel(row.Label, name, members) && SummaryNames(dir, name);
        return FailAtEnd(summary ? "the empty line after the summary row of " + TopShown()
                                 : expected());
      }
      return FailFound(expected() + " followed by an empty line", line.Text);
    }
    Row row;
    std::string_view name;
    int64_t members = 0;
    if (!log_)
      return FailFound("a directory heading " + HeadingLine() + " before the first summary row",
                       line.Text);
    if (!SplitRow(line.Text, row)) return false;
    if (!ParseSummaryLabel(row.Label, name, members) || !SummaryNames(dir, name)) {
      if (MembersTooLarge(row.Label)) return false;
      return FailFound(expected() + " (':" + Printable(ExpectedLabel(dir)) + " (N)')", line.Text);
    }
    if (members != node.Members) {
      return Fail("the summary row of " + TopShown() + " counts " +
                  Counted(members, "module", "modules") + ", but the rows below it hold " +
                  Decimal(node.Members));
    }
    for (const CounterColumn& column : kCounterColumns) {
      if (row.Counts.*column.Field != node.Counts.*column.Field) {
        return Fail("the summary row of " + TopShown() + " reads " + column.Label + " " +
                    Decimal(row.Counts.*column.Field) + ", but the rows below it add up to " +
                    Decimal(node.Counts.*column.Field));
      }
    }
    if (!Renders(line.Text, true, name, members, row.Counts)) return false;
    // `name` is in the line's text, which the next line may take the place of.
    if (dir == 0) node.Name = std::string(name);
    Line empty;
    Next(empty);
    open_.pop_back();
    openLengths_.pop_back();
    if (!open_.empty()) return AddUp(open_.back(), node.Members, node.Counts);
    return true;
  }

  // The label a directory's summary row must carry: below the root, the name
  // from its heading; the root's by the rule of the build that wrote the
  // report, either one while nothing has shown which.
  std::string ExpectedLabel(int32_t dir) const {
    if (dir != 0) return tree_.Nodes[static_cast<size_t>(dir)].Name;
    return std::string(LabelOf(tree_.RootPath, separator_.value_or(native_)));
  }
  bool SummaryNames(int32_t dir, std::string_view name) {
    if (dir != 0) return name == tree_.Nodes[static_cast<size_t>(dir)].Name;
    if (separator_) return name == LabelOf(tree_.RootPath, *separator_);
    const bool posix = name == LabelOf(tree_.RootPath, '/');
    const bool windows = name == LabelOf(tree_.RootPath, '\\');
    if (posix != windows) separator_ = posix ? '/' : '\\';
    return posix || windows;
  }

  bool ReadClosing(const Line& closing) {
    const bool empty = open_.size() == 1 && tree_.Root().Children.empty();
    if (!open_.empty() && !empty) return FailFound(ExpectedInBody(), closing.Text);
    const std::string_view digits = closing.Text.substr(kScanned.size());
    int64_t scanned = 0;
    if (!ParseCount(digits, scanned)) return FailTooLarge(digits, kScanned.size() + 1);
    const auto shown = static_cast<int64_t>(tree_.DirectoryCount());
    if (scanned < shown) {
      return Fail(Counted(scanned, "directory", "directories") + " scanned, but the report shows " +
                  Decimal(shown));
    }
    tree_.DirectoriesScanned = scanned;
    if (!separator_) separator_ = FallbackSeparator();
    tree_.Separator = *separator_;
    if (empty) tree_.Nodes[0].Name = std::string(LabelOf(tree_.RootPath, *separator_));
    Line line;
    if (!Next(line)) return FailAtEnd(DoneLine());
    if (line.Kind != LineKind::Done) return FailFound(DoneLine(), line.Text);
    if (Next(line)) return FailFound("the end of the report after " + DoneLine(), line.Text);
    return true;
  }

  // A report of one directory shows no joined path; its root may.
  char FallbackSeparator() const {
    const std::string& root = tree_.RootPath;
    if (root.find('/') != std::string::npos) return '/';
    if (root.find('\\') != std::string::npos) return '\\';
    return native_;
  }

  // A row's numbers, read from the right; the label is what is left. The
  // numbers' places are checked afterwards (Renders).
  bool SplitRow(std::string_view line, Row& row) {
    const size_t count = log_.value_or(false) ? kLogNumbers : kConsoleNumbers;
    std::string_view tokens[kLogNumbers];
    size_t end = line.size();
    size_t columns[kLogNumbers];
    for (size_t k = count; k-- > 0;) {
      const size_t space = end == 0 ? std::string_view::npos : line.rfind(' ', end - 1);
      if (space == std::string_view::npos || space + 1 == end)
        return FailFound(RowShape(count), line);
      tokens[k] = line.substr(space + 1, end - space - 1);
      columns[k] = space + 2;
      end = space;
      while (end > 0 && line[end - 1] == ' ') --end;
    }
    row.Label = line.substr(0, end);
    for (size_t c = 0; c < kCounterCount; ++c) {
      const CounterColumn& column = kCounterColumns[c];
      if (!ParseCount(tokens[c], row.Counts.*column.Field)) {
        if (AllDigits(tokens[c])) return FailTooLarge(tokens[c], columns[c]);
        if (StartsWith(tokens[c], "-") && AllDigits(tokens[c].substr(1))) {
          return Fail(std::string(column.Label) + " is negative in this row: " + Quote(line));
        }
        return FailFound(RowShape(count), line);
      }
    }
    return true;
  }

  bool FailTooLarge(std::string_view number, size_t column) {
    error_.Column = static_cast<int64_t>(column);
    return Fail("the number " + Printable(number, kShownLine) +
                " is too large: a count holds at most " + Decimal(INT64_MAX));
  }

  // A summary label ":NAME (N)" whose N no count holds: refused as too large
  // rather than as a label that fits no rule (true when it was). The label
  // starts the line.
  bool MembersTooLarge(std::string_view label) {
    const size_t open = label.rfind(" (");
    if (label.empty() || label.back() != ')' || open == std::string_view::npos) return false;
    const std::string_view digits = label.substr(open + 2, label.size() - open - 3);
    int64_t members = 0;
    if (!AllDigits(digits) || ParseCount(digits, members)) return false;
    FailTooLarge(digits, open + 3);
    return true;
  }

  static std::string RowShape(size_t count) {
    return "a row of a name and " + Decimal(static_cast<int64_t>(count)) +
           " counts, each after a space";
  }

  // The row must be exactly what brindle writes for these figures: every
  // number in its place, and in the log the four ratios that go with them.
  // This refuses numbers that ran together in the reports of older versions.
  bool Renders(std::string_view line, bool summary, std::string_view name, int64_t members,
               const Counters& counts) {
    Metrics m = Metrics::Create(summary, std::string(name));
    m.Members = members;
    static_cast<Counters&>(m) = counts;
    std::string console;
    std::string log;
    // The name is a label already, cut by whichever build wrote the report:
    // no delimiter of this build's may cut it again.
    m.Report(console, log, [](char) { return false; });
    std::string& written = *log_ ? log : console;
    written.resize(written.find(kEol));
    if (written == line) return true;
    return Fail(
        "the columns of this row are not where brindle puts them (numbers that run together, from a "
        "version before they were kept apart, or ratios that do not match the counts): " +
        Quote(line));
  }

  bool AddUp(int32_t dir, int64_t members, const Counters& counts) {
    Node& node = tree_.Nodes[static_cast<size_t>(dir)];
    bool overflow = __builtin_add_overflow(node.Members, members, &node.Members);
    for (const CounterColumn& column : kCounterColumns) {
      int64_t& sum = node.Counts.*column.Field;
      overflow |= __builtin_add_overflow(sum, counts.*column.Field, &sum);
    }
    if (overflow) return Fail("the counts of " + TopShown() + " add up beyond 64 bits");
    return true;
  }

  ReportLines lines_;
  int64_t line_ = 0;
  char native_;
  Tree& tree_;
  ReadError& error_;
  std::optional<bool> log_;          // whether the tables carry the ratio columns
  std::optional<char> separator_;    // the separator of the joined paths
  std::vector<int32_t> open_;        // the directories whose summary row is still to come
  std::string openPath_;             // the path of the directory open last
  std::vector<size_t> openLengths_;  // of openPath_: each open directory's path
};

}  // namespace

bool ReadReport(ByteSource& source, char nativeSeparator, Tree& tree, ReadError& error) {
  return Reader(source, nativeSeparator, tree, error).Read();
}

bool ReadReport(std::string_view text, char nativeSeparator, Tree& tree, ReadError& error) {
  TextSource source(text);
  return ReadReport(source, nativeSeparator, tree, error);
}

}  // namespace brindle::report
