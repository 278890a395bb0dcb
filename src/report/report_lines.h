// The lines of a report as they arrive, each with its kind: what the reader's
// grammar is built on. The bytes are taken a block at a time and looked at as
// they come, so that input that is no report (binary data, a first line that
// is not the banner, a line longer than any report holds) is refused after
// its first block, however long it would go on, and a report is held no more
// than three lines at a time.
#ifndef BRINDLE_REPORT_REPORT_LINES_H_
#define BRINDLE_REPORT_REPORT_LINES_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "metrics/report_format.h"

namespace brindle::report {

// The report's texts (metrics/report_format.h) that tell a line's kind, as
// the lines and the grammar above them match them.
constexpr std::string_view kTitle = kTitleStart;
// The credit line is told by its indent alone.
constexpr std::string_view kCreditIndent = std::string_view(kCredit).substr(0, 6);
constexpr std::string_view kHeading = kDirectoryHeading;
constexpr std::string_view kScanned = kDirectoriesScanned;

// Where the bytes come from.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to `size` bytes into `data`; `got` is 0 at the end only. False when
  // the read failed: the source keeps the reason.
  virtual bool Read(char* data, size_t size, size_t& got) = 0;
};

// Bytes already in memory, handed out in blocks of at most `block` bytes.
class TextSource : public ByteSource {
 public:
  explicit TextSource(std::string_view text, size_t block = SIZE_MAX)
      : text_(text), block_(block) {}
  bool Read(char* data, size_t size, size_t& got) override;

 private:
  std::string_view text_;
  size_t block_;
};

// A line's kind by its text alone, or with the line after it where the text
// does not tell: a heading is followed by a column header (or by nothing,
// in a text cut short), a summary row by an empty line. The kinds are tried
// in this order, the first that fits is the line's; within a table a module
// may carry any name, so the grammar reads a line of another kind as a row
// there.
enum class LineKind {
  Empty,
  Banner,           // ": === Brindle v..."
  ConsoleHeader,    // a table's column header, exactly
  LogHeader,        // the same with the log's ratio columns
  Credit,           // the banner's second line, by its indent (a header has it too)
  Unrecognized,     // ": *** Unrecognized switch: ..." or "... parameter: ..."
  IllegalSpec,      // ": *** Illegal file specification: ..."
  NoSuchDirectory,  // ": *** No such directory!"
  Home,             // ": Home Directory is ..."
  Heading,          // ": Directory: ..." before a column header
  Scanned,          // ": Directories scanned: N"
  Done,             // ": === Brindle done."
  FailureReport,    // "Exception KIND in module NAME at ADDRESS."
  SummaryRow,       // any other line before an empty line
  Row,              // any other line
};

struct Line {
  std::string_view Text;  // without its line end (LF, or CR LF)
  LineKind Kind = LineKind::Row;
  int64_t Number = 0;            // 1-based
  bool HasFollowing = false;     // a line follows it
  bool FollowedByEmpty = false;  // an empty line follows it
};

// Tests of a line's text the kinds are made of, for the grammar too.
inline bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}
inline bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Why the lines stopped before the text's end.
enum class Stop {
  None,
  Empty,      // the text holds nothing
  Binary,     // a NUL byte, which no report holds
  NotReport,  // the first line (the second after an empty one) is not the banner
  TooLong,    // a line beyond kMaxLineBytes
  ReadFailed,
};

struct StopPlace {
  Stop Why = Stop::None;
  int64_t Line = 0;
  int64_t Column = 0;  // Binary: the NUL's byte in its line
  int64_t Byte = 0;    // Binary: the NUL's byte in the text, 1-based
  std::string Found;   // NotReport: the line (its start, in a line without end)
};

// A line may hold 16 MiB. Only a heading can be long, with the path of its
// directory: this one would be a directory millions of levels deep.
constexpr size_t kMaxLineBytes = size_t{16} << 20;

class ReportLines {
 public:
  explicit ReportLines(ByteSource& source);

  // Reads as far as the first line (or the second, after an empty first
  // line) and checks that it can begin a report: the banner, or the start of
  // one in a text cut inside it. False when it cannot (see Stopped).
  bool Start();

  // The next line, which becomes the current one; false at the end of the
  // text or when it stopped. A line's text lasts while it is current or
  // peeked at, and once it is no longer, until the next call of Peek.
  bool Next(Line& line);
  // The line after the current one, which stays current; false likewise.
  bool Peek(Line& line);

  // The text ended in a line without its line end, which is left out.
  bool Cut() const { return cut_; }
  const StopPlace& Stopped() const { return stop_; }

 private:
  // Makes the `count` lines after the current one pending, as far as the
  // text has them. False when it stopped.
  bool Fill(size_t count);
  // Takes the next whole line from the buffer into a slot, reading more as
  // needed; false at the end or a stop.
  bool TakeLine(std::string& slot);
  // One block more into the buffer, checked for a NUL; false at the end or a
  // stop.
  bool ReadBlock();
  bool Halt(Stop why);
  LineKind KindOf(std::string_view text, const std::string* following) const;
  Line Make(size_t slot, int64_t number, const std::string* following) const;
  const std::string* Pending(size_t k) const;

  ByteSource& source_;
  std::string consoleHeader_;
  std::string logHeader_;
  std::string buffer_;  // bytes read and not yet taken as lines, up to filled_
  size_t filled_ = 0;
  size_t taken_ = 0;    // of buffer_: those before it are taken
  size_t scan_ = 0;     // of buffer_: where the search for a line end goes on
  int64_t offset_ = 0;  // bytes of the text before buffer_
  int64_t linesTaken_ = 0;
  bool end_ = false;  // the source is at its end
  bool cut_ = false;
  StopPlace stop_;
  // The current line and the two after it, in a ring.
  std::string slots_[3];
  size_t current_ = 0;
  size_t pending_ = 0;  // lines after the current one in the ring
  int64_t currentNumber_ = 0;
};

}  // namespace brindle::report

#endif  // BRINDLE_REPORT_REPORT_LINES_H_
