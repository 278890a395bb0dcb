/*
 * Checks how a report's bytes are split into numbered lines with kinds, and how input that is no
 * report is refused. Each test wraps a byte source in a ReportLines, calls Start, and takes lines
 * with Next only if Start succeeded. Next returns false both at the text's end and at a stop, so
 * the tests ask Stopped for the reason afterwards. Finite texts come from a TextSource, whose
 * block size varies where the arrival of the bytes matters; a source that never ends shows that a
 * refusal does not wait for the end.
 */
#include "report/report_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/report_text.h"

namespace brindle::report {
namespace {

// Takes off exactly one character, so the text must not be empty and must end in a one-character
// line end; the tests add their own "\n" after it.
std::string WithoutEnd(const char* line) {
  std::string text = line;
  text.pop_back();
  return text;
}

// Each line of `text` as "kind number text|" after Start, Next by Next.
struct Taken {
  std::vector<LineKind> Kinds;
  std::vector<std::string> Texts;
  bool Cut = false;
  Stop Why = Stop::None;
};
// Runs the lines to their end or stop. When Start refuses the text, both lists stay empty, but Cut
// and Why are still filled in.
Taken TakeAll(const std::string& text, size_t block = SIZE_MAX) {
  TextSource source(text, block);
  ReportLines lines(source);
  Taken taken;
  if (lines.Start()) {
    Line line;
    // Numbers are 1-based and count empty lines too, so n has to keep step with every successful
    // Next.
    for (int64_t n = 1; lines.Next(line); ++n) {
      EXPECT_EQ(line.Number, n);
      taken.Kinds.push_back(line.Kind);
      // The text is copied because the view in `line` lasts only until the reader moves on.
      taken.Texts.emplace_back(line.Text);
    }
  }
  taken.Cut = lines.Cut();
  taken.Why = lines.Stopped().Why;
  return taken;
}

// The kind of a line, by itself or by the line after it ("" when none).
TEST(ReportLines, Kinds) {
  // Some cases below keep a c_str() of these two strings, so they must outlive the table.
  const std::string header = WithoutEnd(kHeader);
  const std::string logHeader = WithoutEnd(kLogHeader);
  const struct {
    std::string line;
    const char* following;  // nullptr: the last line
    // Text that nearly fits a kind falls through to the last two: ": Directories scanned: 12x"
    // before an empty line is a SummaryRow, and ": Directories scanned: " before "x" is a Row.
    LineKind kind;
  } cases[] = {
      {"", "x", LineKind::Empty},
      {": === Brindle v1.01 (2004/05/27)", "", LineKind::Banner},
      {":     Lines, comments and statements of C and C++ source trees", "", LineKind::Credit},
      {header, "a", LineKind::ConsoleHeader},
      {logHeader, "a", LineKind::LogHeader},
      {": *** Unrecognized switch: /X", "x", LineKind::Unrecognized},
      {": *** Unrecognized parameter: y=1", "x", LineKind::Unrecognized},
      {": *** Illegal file specification: a;b", "x", LineKind::IllegalSpec},
      {": *** No such directory!", "", LineKind::NoSuchDirectory},
      {": Home Directory is /tmp", "", LineKind::Home},
      {": Directory: ./lib", header.c_str(), LineKind::Heading},
      {": Directory: ./lib", logHeader.c_str(), LineKind::Heading},
      {": Directory: ./lib", nullptr, LineKind::Heading},
      // a module named like a heading
      {": Directory: x       1      1      0      0      1        5        5", "y", LineKind::Row},
      {": Directory: x (1)   1      1      0      0      1        5        5", "",
       LineKind::SummaryRow},
      {": Directories scanned: 12", "", LineKind::Scanned},
      {": Directories scanned: 12x", "", LineKind::SummaryRow},
      {": Directories scanned: ", "x", LineKind::Row},
      {": === Brindle done.", nullptr, LineKind::Done},
      {"Exception EInOutError in module brindle at 00401060.", "x", LineKind::FailureReport},
      {"Exception EInOutError in module brindle at 0040106g.", "x", LineKind::Row},
      {"Exception EInOutError at 00401060.", "x", LineKind::Row},
      {":lib (3)       1      1      0      0      1        5        5", "", LineKind::SummaryRow},
      {"foo            1      1      0      0      1        5        5", "x", LineKind::Row},
      {"foo            1      1      0      0      1        5        5", nullptr, LineKind::Row},
  };
  for (const auto& c : cases) {
    const std::string text = ": === Brindle v1\n" + c.line + "\n" +
                             (c.following ? std::string(c.following) + "\n" : std::string());
    TextSource source(text);
    ReportLines lines(source);
    ASSERT_TRUE(lines.Start()) << c.line;
    Line line;
    ASSERT_TRUE(lines.Next(line));
    Line peeked;
    // Peeked at while the banner is current, the line already needs its own follower to be
    // classified, so the reader must hold two lines beyond the current one. Next must then give
    // the same kind.
    ASSERT_TRUE(lines.Peek(peeked)) << c.line;
    EXPECT_EQ(peeked.Text, c.line);
    EXPECT_EQ(static_cast<int>(peeked.Kind), static_cast<int>(c.kind)) << c.line;
    EXPECT_EQ(peeked.HasFollowing, c.following != nullptr) << c.line;
    ASSERT_TRUE(lines.Next(line));
    EXPECT_EQ(line.Number, 2);
    EXPECT_EQ(static_cast<int>(line.Kind), static_cast<int>(c.kind)) << c.line;
    // The null test comes first, since a last line has no follower to dereference and must report
    // false.
    EXPECT_EQ(line.FollowedByEmpty, c.following && *c.following == '\0') << c.line;
  }
}

// Lines end in LF or CR LF; a last line without its end is left out and
// said to be cut. However the bytes arrive, the lines are the same.
TEST(ReportLines, LinesWhateverTheBlocks) {
  const struct {
    const char* what;
    std::string text;
    // Only one CR belongs to the line end: "c\r\r\n" gives "c\r".
    std::vector<std::string> lines;
    bool cut;
  } cases[] = {
      {"CR LF",
       ": === Brindle v1\r\nab\r\n\r\nc\r\r\n",
       {": === Brindle v1", "ab", "", "c\r"},
       false},
      {"LF", "\n: === Brindle v1\nab\n", {"", ": === Brindle v1", "ab"}, false},
      {"cut", ": === Brindle v1\nab\r\nc", {": === Brindle v1", "ab"}, true},
      {"cut in the banner", ": === Bri", {}, true},
      {"a CR alone ends no line", ": === Brindle v1\ra\rb\n", {": === Brindle v1\ra\rb"}, false},
  };
  for (const auto& c : cases) {
    // Blocks of one byte put the CR and the LF of every line end into different reads; SIZE_MAX
    // leaves only the size the reader asks for as a limit.
    for (size_t block : {size_t{1}, size_t{2}, size_t{5}, SIZE_MAX}) {
      const Taken taken = TakeAll(c.text, block);
      EXPECT_EQ(taken.Texts, c.lines) << c.what << ", blocks of " << block;
      EXPECT_EQ(taken.Cut, c.cut) << c.what << ", blocks of " << block;
      EXPECT_EQ(static_cast<int>(taken.Why), static_cast<int>(Stop::None)) << c.what;
    }
  }
}

// Endless input, counting what it hands out: bytes of a pattern, forever.
class EndlessSource : public ByteSource {
 public:
  EndlessSource(std::string head, std::string pattern)
      : head_(std::move(head)), pattern_(std::move(pattern)) {}
  bool Read(char* data, size_t size, size_t& got) override {
    // given_ runs on across calls, so a read resumes where the last one ended. With head "\n" and
    // pattern "b", byte 0 is the line end and byte 1 is pattern_[0]. The pattern must not be
    // empty, as its size is the divisor.
    for (got = 0; got < size; ++got, ++given_) {
      data[got] = given_ < head_.size() ? head_[given_]
                                        : pattern_[(given_ - head_.size()) % pattern_.size()];
    }
    return true;
  }
  size_t Given() const { return given_; }

 private:
  std::string head_;
  std::string pattern_;
  size_t given_ = 0;
};

// Input that is no report stops the lines at once, however long it goes
// on: after the first block, or a line's bound, never at its end.
TEST(ReportLines, EndlessInputStops) {
  const std::string banner = ": === Brindle v1\n";
  const struct {
    const char* what;
    std::string head;
    std::string pattern;
    Stop why;
    int64_t line;
    // The upper bound on bytes handed out: 65536 where the start gives the input away. The
    // overlong line gets 16777216 + 131072, which leaves room for the banner before it and for
    // reading in whole blocks.
    size_t mostRead;
  } cases[] = {
      {"zeros", "", std::string(1, '\0'), Stop::Binary, 1, size_t{1} << 16},
      {"y and a line end", "", "y\n", Stop::NotReport, 1, size_t{1} << 16},
      {"one endless first line", "", "a", Stop::NotReport, 1, size_t{1} << 16},
      {"an empty line, then not the banner", "\n", "b", Stop::NotReport, 2, size_t{1} << 16},
      {"a NUL after the banner", banner + "ab", std::string("c\0", 2), Stop::Binary, 2,
       size_t{1} << 16},
      {"an endless line after the banner", banner, "x", Stop::TooLong, 2,
       kMaxLineBytes + (size_t{1} << 17)},
  };
  for (const auto& c : cases) {
    EndlessSource source(c.head, c.pattern);
    ReportLines lines(source);
    bool started = lines.Start();
    Line line;
    // The source has no end, so only a stop can finish this loop; a reader that missed its bound
    // would hang here.
    while (started && lines.Next(line)) {
    }
    EXPECT_EQ(static_cast<int>(lines.Stopped().Why), static_cast<int>(c.why)) << c.what;
    EXPECT_EQ(lines.Stopped().Line, c.line) << c.what;
    EXPECT_LE(source.Given(), c.mostRead) << c.what;
  }
}

// Where a NUL byte is, when it arrives in a later block than the first.
TEST(ReportLines, NulInALaterBlock) {
  std::string text = ": === Brindle v1\n" + std::string(70000, 'a') + "\nbc";
  // Appended as a char, because a NUL inside a C string literal would end the text there.
  text += '\0';
  text += "\n";
  TextSource source(text, 4096);
  ReportLines lines(source);
  ASSERT_TRUE(lines.Start());
  Line line;
  while (lines.Next(line)) {
  }
  const StopPlace& stop = lines.Stopped();
  EXPECT_EQ(static_cast<int>(stop.Why), static_cast<int>(Stop::Binary));
  EXPECT_EQ(stop.Line, 3);
  EXPECT_EQ(stop.Column, 3);
  // The NUL is the last byte but one: 17 bytes of banner line, 70001 of the second line and "bc"
  // make 70020, so it is byte 70021 of 70022, counted from 1.
  EXPECT_EQ(stop.Byte, static_cast<int64_t>(text.size() - 1));
}

// The first line, or what has come of it, is what the refusal shows.
TEST(ReportLines, NotAReportKeepsTheLineFound) {
  const struct {
    std::string text;
    // What is kept has lost its line end, CR included. Only one leading empty line is allowed, so
    // "\n\nx\n" is refused for its second, and ": === Brindle done." shares the banner's beginning
    // but not its "v".
    std::string found;
  } cases[] = {
      {"hello\r\nworld\n", "hello"},
      {"\n\nx\n", ""},
      {"hello", "hello"},
      {": === Brindle done.\n", ": === Brindle done."},
  };
  for (const auto& c : cases) {
    TextSource source(c.text);
    ReportLines lines(source);
    EXPECT_FALSE(lines.Start()) << c.text;
    EXPECT_EQ(static_cast<int>(lines.Stopped().Why), static_cast<int>(Stop::NotReport));
    EXPECT_EQ(lines.Stopped().Found, c.found);
  }
  // A text without a single byte has its own reason, apart from a first line that is wrong.
  TextSource empty("");
  ReportLines none(empty);
  EXPECT_FALSE(none.Start());
  EXPECT_EQ(static_cast<int>(none.Stopped().Why), static_cast<int>(Stop::Empty));
}

}  // namespace
}  // namespace brindle::report
