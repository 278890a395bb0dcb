#include "report/report_lines.h"

#include <algorithm>
#include <cstring>

namespace brindle::report {
namespace {

// The bytes read at a time.
constexpr size_t kBlock = size_t{1} << 16;
// A first line without its end is judged once it holds this much: more than
// the banner's start and than a message shows of it.
constexpr size_t kJudgeFirstLineAt = 256;

// "Exception KIND in module NAME at ADDRESS." with eight hexadecimal digits.
bool IsFailureReport(std::string_view line) {
  if (!StartsWith(line, kFailureStart) || line.size() < 13 || line.back() != '.') return false;
  std::string_view address = line.substr(line.size() - 9, 8);
  return line.find(kFailureModule) != std::string_view::npos &&
         line.compare(line.size() - 13, 4, kFailureAt) == 0 &&
         std::all_of(address.begin(), address.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

std::string_view WithoutCr(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

}  // namespace

bool TextSource::Read(char* data, size_t size, size_t& got) {
  got = std::min({size, block_, text_.size()});
  std::memcpy(data, text_.data(), got);
  text_.remove_prefix(got);
  return true;
}

ReportLines::ReportLines(ByteSource& source)
    : source_(source), consoleHeader_(ColumnHeader(false)), logHeader_(ColumnHeader(true)) {}

bool ReportLines::Halt(Stop why) {
  stop_.Why = why;
  return false;
}

bool ReportLines::ReadBlock() {
  if (end_ || stop_.Why != Stop::None) return false;
  if (taken_ > 0) {
    std::memmove(&buffer_[0], buffer_.data() + taken_, filled_ - taken_);
    filled_ -= taken_;
    offset_ += static_cast<int64_t>(taken_);
    scan_ -= taken_;
    taken_ = 0;
  }
  // Grown only when a block does not fit: a pipe hands over a few bytes at
  // a time, and each read must not cost a block's worth of clearing.
  const size_t used = filled_;
  if (buffer_.size() < used + kBlock) buffer_.resize(std::max(used + kBlock, 2 * buffer_.size()));
  size_t got = 0;
  if (!source_.Read(&buffer_[used], kBlock, got)) return Halt(Stop::ReadFailed);
  filled_ = used + got;
  if (got == 0) {
    end_ = true;
    return false;
  }
  // No report holds a NUL byte, and every binary format of note (programs,
  // archives, images) has one near its start.
  if (const void* nul = std::memchr(buffer_.data() + used, '\0', got)) {
    const auto at = static_cast<size_t>(static_cast<const char*>(nul) - buffer_.data());
    const std::string_view before(buffer_.data(), at);
    const size_t lineStart = before.rfind('\n') + 1;  // npos + 1 is 0, a line's start
    stop_.Line = linesTaken_ + std::count(before.begin(), before.end(), '\n') + 1;
    stop_.Column = static_cast<int64_t>(at - lineStart) + 1;
    stop_.Byte = offset_ + static_cast<int64_t>(at) + 1;
    return Halt(Stop::Binary);
  }
  return true;
}

bool ReportLines::Start() {
  size_t lineStart = 0;
  for (int64_t number = 1;;) {
    std::string_view read(buffer_.data(), filled_);
    const size_t end = read.find('\n', lineStart);
    if (end == std::string::npos && filled_ - lineStart < kJudgeFirstLineAt && ReadBlock())
      continue;
    if (stop_.Why != Stop::None) return false;
    read = std::string_view(buffer_.data(), filled_);  // a read that found the end may move it
    if (filled_ == 0) {
      stop_.Line = 1;
      return Halt(Stop::Empty);
    }
    const bool whole = end != std::string::npos;
    const std::string_view line =
        WithoutCr(read.substr(lineStart, whole ? end - lineStart : std::string::npos));
    // The console's output opens with an empty line.
    if (line.empty() && whole && number == 1) {
      lineStart = end + 1;
      number = 2;
      continue;
    }
    // A text cut inside the banner is still a report, cut short.
    if (StartsWith(line, kTitle) || (!whole && StartsWith(kTitle, line))) return true;
    stop_.Line = number;
    stop_.Found = std::string(line.substr(0, kJudgeFirstLineAt));
    return Halt(Stop::NotReport);
  }
}

bool ReportLines::TakeLine(std::string& slot) {
  for (;;) {
    const void* found = std::memchr(buffer_.data() + scan_, '\n', filled_ - scan_);
    if (found) {
      const auto end = static_cast<size_t>(static_cast<const char*>(found) - buffer_.data());
      if (end - taken_ > kMaxLineBytes) break;
      slot.assign(WithoutCr(std::string_view(buffer_.data() + taken_, end - taken_)));
      taken_ = scan_ = end + 1;
      ++linesTaken_;
      return true;
    }
    scan_ = filled_;
    if (filled_ - taken_ > kMaxLineBytes) break;
    if (!ReadBlock()) {
      if (stop_.Why == Stop::None && filled_ > taken_) cut_ = true;
      return false;
    }
  }
  stop_.Line = linesTaken_ + 1;
  return Halt(Stop::TooLong);
}

bool ReportLines::Fill(size_t count) {
  while (pending_ < count) {
    if (stop_.Why != Stop::None) break;
    if (!TakeLine(slots_[(current_ + 1 + pending_) % 3])) break;
    ++pending_;
  }
  return stop_.Why == Stop::None;
}

const std::string* ReportLines::Pending(size_t k) const {
  return k < pending_ ? &slots_[(current_ + 1 + k) % 3] : nullptr;
}

LineKind ReportLines::KindOf(std::string_view text, const std::string* following) const {
  if (text.empty()) return LineKind::Empty;
  if (StartsWith(text, kTitle)) return LineKind::Banner;
  if (text == consoleHeader_) return LineKind::ConsoleHeader;
  if (text == logHeader_) return LineKind::LogHeader;
  if (StartsWith(text, kCreditIndent)) return LineKind::Credit;
  if (StartsWith(text, kUnrecognizedSwitch) || StartsWith(text, kUnrecognizedParameter))
    return LineKind::Unrecognized;
  if (StartsWith(text, kIllegalFileSpec)) return LineKind::IllegalSpec;
  if (text == kNoSuchDirectory) return LineKind::NoSuchDirectory;
  if (StartsWith(text, kHomeDirectory)) return LineKind::Home;
  // A module whose name starts like a heading is not followed by a header.
  if (StartsWith(text, kHeading) &&
      (!following || *following == consoleHeader_ || *following == logHeader_))
    return LineKind::Heading;
  if (StartsWith(text, kScanned) && AllDigits(text.substr(kScanned.size())))
    return LineKind::Scanned;
  if (text == kDone) return LineKind::Done;
  if (IsFailureReport(text)) return LineKind::FailureReport;
  if (following && following->empty()) return LineKind::SummaryRow;
  return LineKind::Row;
}

Line ReportLines::Make(size_t slot, int64_t number, const std::string* following) const {
  Line line;
  line.Text = slots_[slot];
  line.Number = number;
  line.HasFollowing = following != nullptr;
  line.FollowedByEmpty = following && following->empty();
  line.Kind = KindOf(line.Text, following);
  return line;
}

bool ReportLines::Next(Line& line) {
  if (!Fill(1) || pending_ == 0) return false;
  current_ = (current_ + 1) % 3;
  --pending_;
  ++currentNumber_;
  // The line after it, for its kind: into the slot after it, never the one
  // the line before held, whose text may still be in use.
  if (!Fill(1)) return false;
  line = Make(current_, currentNumber_, Pending(0));
  return true;
}

bool ReportLines::Peek(Line& line) {
  if (!Fill(2) || pending_ == 0) return false;
  line = Make((current_ + 1) % 3, currentNumber_ + 1, Pending(1));
  return true;
}

}  // namespace brindle::report
