#include "report/report_reader.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "metrics/metrics.h"
#include "metrics/report_format.h"

namespace brindle::report {
namespace {

// The report's texts (metrics/report_format.h) as the reader matches them.
constexpr std::string_view kTitle = kTitleStart;
// The credit line is matched by its indent alone.
constexpr std::string_view kCreditIndent = std::string_view(kCredit).substr(0, 6);
constexpr std::string_view kSwitch = kUnrecognizedSwitch;
constexpr std::string_view kParameter = kUnrecognizedParameter;
constexpr std::string_view kIllegalSpec = kIllegalFileSpec;
constexpr std::string_view kHome = kHomeDirectory;
constexpr std::string_view kHeading = kDirectoryHeading;
constexpr std::string_view kScanned = kDirectoriesScanned;
constexpr std::string_view kException = kFailureStart;

constexpr size_t kConsoleNumbers = kCounterCount;
constexpr size_t kLogNumbers = kCounterCount + kRatioCount;

// How the messages show the lines they expect.
std::string Shown(std::string_view start, const char* rest) {
  return "'" + std::string(start) + rest + "'";
}
std::string Banner() { return Shown(kTitle, "..."); }
std::string HomeLine() { return Shown(kHome, "..."); }
std::string HeadingLine() { return Shown(kHeading, "..."); }
std::string ScannedLine() { return Shown(kScanned, "N"); }

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool AllDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A found line as an error message shows it: quoted, cut at a readable length,
// control bytes written as escapes.
std::string Quote(std::string_view line) {
  constexpr size_t kShown = 80;
  std::string out = "'";
  for (size_t i = 0; i < line.size() && i < kShown; ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    if (c < 32 || c == 127) {
      static const char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  if (line.size() > kShown) out += "...";
  return out + "'";
}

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

// The "failure report" line of the console: Exception KIND in module NAME at
// ADDRESS. with eight hexadecimal digits.
bool IsFailureReport(std::string_view line) {
  if (!StartsWith(line, kException) || line.size() < 13 || line.back() != '.') return false;
  std::string_view address = line.substr(line.size() - 9, 8);
  return line.find(kFailureModule) != std::string_view::npos &&
         line.compare(line.size() - 13, 4, kFailureAt) == 0 &&
         std::all_of(address.begin(), address.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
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
  Reader(std::string_view text, char nativeSeparator, Tree& tree, ReadError& error)
      : text_(text), native_(nativeSeparator), tree_(tree), error_(error) {
    consoleHeader_ = ColumnHeader(false);
    logHeader_ = ColumnHeader(true);
  }

  bool Read() {
    if (text_.empty()) {
      line_ = 1;
      return Fail("the file is empty: a report begins with the banner " + Banner());
    }
    // No report holds a NUL byte, and every binary format of note (programs,
    // archives, images) has one near its start.
    if (const void* nul = std::memchr(text_.data(), '\0', text_.size())) {
      const auto at = static_cast<size_t>(static_cast<const char*>(nul) - text_.data());
      const size_t lineStart = text_.rfind('\n', at) + 1;  // npos + 1 is 0
      line_ = std::count(text_.begin(), text_.begin() + static_cast<ptrdiff_t>(at), '\n') + 1;
      error_.Column = static_cast<int64_t>(at - lineStart) + 1;
      return Fail("this is not a report but binary data: a NUL byte (byte " + Decimal(at + 1) +
                  " of the file), which no report holds");
    }
    if (!BeginsWithBanner()) return false;
    if (text_.back() != '\n') {
      // A last line without its line end was cut in the middle: it is left
      // out, and the report is told where it ends.
      cut_ = true;
      text_.remove_suffix(text_.size() - (text_.rfind('\n') + 1));
    }
    if (!ReadPreamble() || !ReadBody()) return false;
    if (!cut_) return true;
    ++line_;
    return Fail("expected the end of the report after '" + std::string(kDone) +
                "', found a line without a line end");
  }

 private:
  // The next line without its line end (LF, or CR LF); false at the end.
  bool Next(std::string_view& line) {
    if (!Peek(pos_, line)) return false;
    pos_ = NextPos(pos_);
    ++line_;
    return true;
  }
  // Every line ends in a line feed: Read leaves out a last line without one
  // before it reads a line.
  bool Peek(size_t pos, std::string_view& line) const {
    if (pos >= text_.size()) return false;
    const char* start = text_.data() + pos;
    const void* end = std::memchr(start, '\n', text_.size() - pos);
    line = std::string_view(start, static_cast<const char*>(end) - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return true;
  }
  size_t NextPos(size_t pos) const {
    return static_cast<size_t>(
               static_cast<const char*>(std::memchr(text_.data() + pos, '\n', text_.size() - pos)) -
               text_.data()) +
           1;
  }
  // The line after the current one, and the one after that.
  bool PeekNext(std::string_view& line) const { return Peek(pos_, line); }
  bool PeekSecond(std::string_view& line) const {
    return pos_ < text_.size() && Peek(NextPos(pos_), line);
  }
  bool NextIsEmpty() const {
    std::string_view next;
    return PeekNext(next) && next.empty();
  }

  bool Fail(std::string message) {
    error_.Line = line_;
    error_.Message = std::move(message);
    return false;
  }
  bool FailAtEnd(const std::string& expected) {
    ++line_;
    if (cut_) {
      return Fail(
          "the report ends early, in the middle of this line (it has no line end): "
          "the run was stopped or failed, or the text was cut short");
    }
    return Fail("the report ends early, where " + expected +
                " was expected: the run was stopped or failed, or the text was cut short");
  }

  // The first line (the second of a console capture, whose first is empty)
  // must be the banner, or the start of it in a text cut inside it: anything
  // else is not a report, however it ends.
  bool BeginsWithBanner() {
    size_t pos = 0;
    line_ = 1;
    for (;;) {
      const size_t end = text_.find('\n', pos);
      std::string_view line = text_.substr(pos, end == std::string_view::npos ? end : end - pos);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (line.empty() && end != std::string_view::npos && line_ == 1) {
        pos = end + 1;
        line_ = 2;
        continue;
      }
      const bool whole = end != std::string_view::npos;
      if (StartsWith(line, kTitle) || (!whole && StartsWith(kTitle, line))) {
        line_ = 0;
        return true;
      }
      return Fail("this is not a brindle report: expected the banner " + Banner() + ", found " +
                  (line.empty() ? std::string("an empty line") : Quote(line)));
    }
  }
  bool FailFound(const std::string& expected, std::string_view found) {
    return Fail("expected " + expected + ", found " +
                (found.empty() ? "an empty line" : Quote(found)));
  }
  bool FailRun(std::string_view line) {
    std::string text;
    std::string_view next;
    if (PeekNext(next)) text = " " + std::string(next);
    return Fail("the run failed: " + std::string(line) + text);
  }

  bool IsHeader(std::string_view line) const {
    return line == consoleHeader_ || line == logHeader_;
  }
  // A heading is followed by its table's column header (or by nothing, in a
  // report cut short); a module whose name starts like a heading is not.
  // `following` is the line after it, if there is one.
  bool IsHeading(std::string_view line, bool hasFollowing, std::string_view following) const {
    return StartsWith(line, kHeading) && (!hasFollowing || IsHeader(following));
  }
  bool CurrentIsHeading(std::string_view line) const {
    std::string_view next;
    const bool has = PeekNext(next);
    return IsHeading(line, has, next);
  }
  bool IsClosing(std::string_view line) const {
    return StartsWith(line, kScanned) && AllDigits(line.substr(kScanned.size()));
  }

  bool ReadPreamble() {
    std::string_view line;
    if (!Next(line)) return FailAtEnd("the banner " + Banner());
    if (line.empty() && !Next(line))
      return FailAtEnd("the banner " + Banner());  // the console's first line
    if (!StartsWith(line, kTitle))
      return FailFound("the banner " + Banner() + " of a brindle report", line);
    if (!Next(line)) return FailAtEnd("the banner's second line");
    if (!StartsWith(line, kCreditIndent))
      return FailFound("the banner's second line '" + std::string(kCreditIndent) + "...'", line);
    if (!Next(line)) return FailAtEnd("the empty line after the banner");
    if (!line.empty()) return FailFound("the empty line after the banner", line);
    for (;;) {
      if (!Next(line)) return FailAtEnd(HomeLine());
      if (StartsWith(line, kSwitch) || StartsWith(line, kParameter)) continue;
      if (StartsWith(line, kIllegalSpec))
        return Fail("the run stopped: " + std::string(line.substr(6)));
      if (StartsWith(line, kHome)) break;
      return FailFound(HomeLine(), line);
    }
    tree_ = Tree(std::string(line.substr(kHome.size())));
    if (!Next(line)) return FailAtEnd("the empty line after the home directory");
    if (line == kNoSuchDirectory)
      return Fail("the run stopped: no such directory " + tree_.RootPath);
    if (!line.empty()) return FailFound("the empty line after the home directory", line);
    return true;
  }

  bool ReadBody() {
    open_ = {0};
    paths_ = {tree_.RootPath};
    std::string_view line;
    for (;;) {
      if (!Next(line)) return FailAtEnd(ExpectedInBody());
      if (CurrentIsHeading(line)) {
        if (!OpenDirectory(line.substr(kHeading.size())) || !ReadTable()) return false;
      } else if (IsClosing(line)) {
        return ReadClosing(line);
      } else if (IsFailureReport(line)) {
        return FailRun(line);
      } else if (!ReadSummary(line)) {
        return false;
      }
    }
  }

  std::string ExpectedInBody() const {
    if (open_.empty()) return ScannedLine();
    return "the summary row of " + paths_.back();
  }

  // A heading opens its directory, and the ones between it and the directory
  // open above it, which have no files of their own.
  bool OpenDirectory(std::string_view path) {
    if (open_.empty()) return FailFound(ScannedLine() + " after the root's summary row", path);
    const int32_t top = open_.back();
    const std::string& topPath = paths_.back();
    Node& topNode = tree_.Nodes[static_cast<size_t>(top)];
    if (path == topPath) {
      if (topNode.HasFiles || !topNode.Children.empty())
        return Fail("a second table of " + topPath);
      topNode.HasFiles = true;
      return true;
    }
    if (!StartsWith(path, topPath) || path.size() < topPath.size() + 2) {
      return Fail("expected the summary row of " + topPath +
                  " or a directory below it, found the heading of " + Quote(path));
    }
    const char separator = path[topPath.size()];
    if (separator != '/' && separator != '\\') {
      return Fail("expected a directory below " + topPath + ", found the heading of " +
                  Quote(path));
    }
    if (!separator_) separator_ = separator;
    if (separator != *separator_) {
      return Fail("the path " + Quote(path) + " is joined with " + std::string(1, separator) +
                  ", the ones before with " + std::string(1, *separator_));
    }
    std::string_view rest = path.substr(topPath.size() + 1);
    int32_t parent = top;
    std::string parentPath = topPath;
    for (;;) {
      const size_t cut = rest.find(separator);
      std::string_view name = rest.substr(0, cut);
      if (name.empty()) return Fail("the path " + Quote(path) + " has an empty name in it");
      parentPath += separator;
      parentPath += name;
      parent = tree_.AddChild(parent, NodeKind::Directory, std::string(name));
      open_.push_back(parent);
      paths_.push_back(parentPath);
      if (cut == std::string_view::npos) break;
      rest = rest.substr(cut + 1);
    }
    tree_.Nodes[static_cast<size_t>(parent)].HasFiles = true;
    return true;
  }

  // The column header and the rows of the directory just opened: module rows,
  // led by the row of the files with an empty base name when there are such.
  bool ReadTable() {
    std::string_view line;
    if (!Next(line)) return FailAtEnd("the column header of a table");
    const bool log = line == logHeader_;
    if (log_ && *log_ != log) {
      return Fail(std::string("this table's header ") + (log ? "has" : "lacks") +
                  " the four ratio columns, the first one's " + (log ? "lacked" : "had") + " them");
    }
    log_ = log;
    const int32_t dir = open_.back();
    for (bool first = true;; first = false) {
      std::string_view next;
      if (!PeekNext(next)) return FailAtEnd(first ? "a module row" : ExpectedInBody());
      std::string_view second;
      const bool hasSecond = PeekSecond(second);
      if (!first &&
          (IsHeading(next, hasSecond, second) || IsClosing(next) || IsFailureReport(next)))
        return true;
      // The text's last line, cut from its empty line if it is the summary
      // row: the reading of summary rows tells which it was.
      if (!first && !hasSecond) return true;
      const bool summaryStyle = hasSecond && second.empty();
      if (summaryStyle && !first) return true;  // the summary row that ends the table
      Next(line);
      if (line.empty()) return FailFound("a module row", line);
      if (IsFailureReport(line)) return FailRun(line);
      Row row;
      if (!SplitRow(line, row)) return false;
      std::string_view name = row.Label;
      int64_t members = 1;
      if (summaryStyle) {
        if (!ParseSummaryLabel(row.Label, name, members) || !name.empty()) {
          if (MembersTooLarge(row.Label)) return false;
          return FailFound(
              "a module row, or the row ': (N)' of the files with an empty base name, followed by "
              "module rows",
              line);
        }
      }
      if (!Renders(line, summaryStyle, name, members, row.Counts)) return false;
      const int32_t module = tree_.AddChild(dir, NodeKind::Module, std::string(name));
      Node& node = tree_.Nodes[static_cast<size_t>(module)];
      node.Members = members;
      node.Counts = row.Counts;
      if (!AddUp(dir, members, row.Counts)) return false;
      if (summaryStyle) Next(line);  // its empty line
    }
  }

  // A summary row closes the directory open last.
  bool ReadSummary(std::string_view line) {
    if (open_.empty()) return FailFound(ScannedLine() + " after the root's summary row", line);
    const int32_t dir = open_.back();
    const std::string& path = paths_.back();
    Node& node = tree_.Nodes[static_cast<size_t>(dir)];
    const std::string expected = "the summary row of " + path;
    if (!NextIsEmpty()) {
      std::string_view next;
      if (!PeekNext(next)) {
        // The text ends at this row, whatever it is: it was cut short.
        Row row;
        std::string_view name;
        int64_t members = 0;
        const bool summary = log_ && SplitRow(line, row) &&
                             ParseSummaryLabel(row.Label, name, members) && SummaryNames(dir, name);
        return FailAtEnd(summary ? "the empty line after the summary row of " + path : expected);
      }
      return FailFound(expected + " followed by an empty line", line);
    }
    Row row;
    std::string_view name;
    int64_t members = 0;
    if (!log_)
      return FailFound("a directory heading " + HeadingLine() + " before the first summary row",
                       line);
    if (!SplitRow(line, row)) return false;
    if (!ParseSummaryLabel(row.Label, name, members) || !SummaryNames(dir, name)) {
      if (MembersTooLarge(row.Label)) return false;
      return FailFound(expected + " (':" + ExpectedLabel(dir) + " (N)')", line);
    }
    if (members != node.Members) {
      return Fail("the summary row of " + path + " counts " +
                  Counted(members, "module", "modules") + ", but the rows below it hold " +
                  Decimal(node.Members));
    }
    for (const CounterColumn& column : kCounterColumns) {
      if (row.Counts.*column.Field != node.Counts.*column.Field) {
        return Fail("the summary row of " + path + " reads " + column.Label + " " +
                    Decimal(row.Counts.*column.Field) + ", but the rows below it add up to " +
                    Decimal(node.Counts.*column.Field));
      }
    }
    if (!Renders(line, true, name, members, row.Counts)) return false;
    Next(line);  // its empty line
    if (dir == 0) node.Name = std::string(name);
    open_.pop_back();
    paths_.pop_back();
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
    if (dir != 0 || separator_) return name == ExpectedLabel(dir);
    const bool posix = name == LabelOf(tree_.RootPath, '/');
    const bool windows = name == LabelOf(tree_.RootPath, '\\');
    if (posix != windows) separator_ = posix ? '/' : '\\';
    return posix || windows;
  }

  bool ReadClosing(std::string_view line) {
    const bool empty = open_.size() == 1 && tree_.Root().Children.empty();
    if (!open_.empty() && !empty) return FailFound(ExpectedInBody(), line);
    int64_t scanned = 0;
    if (!ParseCount(line.substr(kScanned.size()), scanned))
      return FailTooLarge(line.substr(kScanned.size()), kScanned.size() + 1);
    const auto shown = static_cast<int64_t>(tree_.DirectoryCount());
    if (scanned < shown) {
      return Fail(Counted(scanned, "directory", "directories") + " scanned, but the report shows " +
                  Decimal(shown));
    }
    tree_.DirectoriesScanned = scanned;
    if (!separator_) separator_ = FallbackSeparator();
    tree_.Separator = *separator_;
    if (empty) tree_.Nodes[0].Name = std::string(LabelOf(tree_.RootPath, *separator_));
    if (!Next(line)) return FailAtEnd("'" + std::string(kDone) + "'");
    if (line != kDone) return FailFound("'" + std::string(kDone) + "'", line);
    if (Next(line))
      return FailFound("the end of the report after '" + std::string(kDone) + "'", line);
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
    return Fail("the number " + std::string(number) + " is too large: a count holds at most " +
                Decimal(INT64_MAX));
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
    if (overflow) return Fail("the counts of " + paths_.back() + " add up beyond 64 bits");
    return true;
  }

  std::string_view text_;
  bool cut_ = false;  // the text's last line had no line end and was left out
  size_t pos_ = 0;
  int64_t line_ = 0;
  char native_;
  Tree& tree_;
  ReadError& error_;
  std::string consoleHeader_;
  std::string logHeader_;
  std::optional<bool> log_;        // whether the tables carry the ratio columns
  std::optional<char> separator_;  // the separator of the joined paths
  std::vector<int32_t> open_;      // the directories whose summary row is still to come
  std::vector<std::string> paths_;
};

}  // namespace

bool ReadReport(std::string_view text, char nativeSeparator, Tree& tree, ReadError& error) {
  return Reader(text, nativeSeparator, tree, error).Read();
}

}  // namespace brindle::report
