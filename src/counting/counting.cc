#include "counting/counting.h"

#include <algorithm>
#include <cstring>

#include "counting/scan.h"
#include "platform/platform.h"

namespace brindle {
namespace {

constexpr unsigned char kCarriageReturn = 13;
constexpr unsigned char kLineFeed = 10;

const unsigned char* FindByte(const unsigned char* s, size_t n, unsigned char c) {
  return static_cast<const unsigned char*>(std::memchr(s, c, n));
}

// Positions i in [a, b - 1) where s[i] and s[i + 1] are both spaces.
int64_t SpacePairs(const unsigned char* s, size_t a, size_t b) {
  int64_t pairs = 0;
  for (size_t i = a; i + 1 < b; ++i) pairs += (s[i] == ' ') & (s[i + 1] == ' ');
  return pairs;
}

int64_t Semicolons(const unsigned char* s, size_t a, size_t b) {
  int64_t count = 0;
  for (size_t i = a; i < b; ++i) count += IsTerminator(s[i]);
  return count;
}

}  // namespace

std::string_view Trim(std::string_view text) {
  size_t a = 0;
  size_t b = text.size();
  while (a < b && IsBlankByte(static_cast<unsigned char>(text[a]))) ++a;
  while (b > a && IsBlankByte(static_cast<unsigned char>(text[b - 1]))) --b;
  return text.substr(a, b - a);
}

int64_t CountCodeChars(std::string_view piece) {
  if (piece.empty()) return 0;
  const auto* s = reinterpret_cast<const unsigned char*>(piece.data());
  return CodeChars(static_cast<int64_t>(piece.size()), SpacePairs(s, 0, piece.size()));
}

int64_t CountSpacePairs(std::string_view piece) {
  const auto* s = reinterpret_cast<const unsigned char*>(piece.data());
  return SpacePairs(s, 0, piece.size());
}

int64_t CountTerminators(std::string_view piece) {
  const auto* s = reinterpret_cast<const unsigned char*>(piece.data());
  return Semicolons(s, 0, piece.size());
}

void LineCounter::ReadBlock(const char* data, size_t size) {
  const auto* p = reinterpret_cast<const unsigned char*>(data);
  if (lineOpen_) {
    // The rest of a line that began in an earlier block.
    const unsigned char* lf = FindByte(p, size, kLineFeed);
    if (!lf) {
      FeedWithCarriageReturns(p, size);
      return;
    }
    FeedWithCarriageReturns(p, static_cast<size_t>(lf - p));
    EndLine();
    size -= static_cast<size_t>(lf + 1 - p);
    p = lf + 1;
  }
  size_t done = ScanCompleteLines(p, size);
  if (done < size) {
    lineOpen_ = true;
    FeedWithCarriageReturns(p + done, size - done);
  }
}

// The lines of a block that end in it, counted by the scan in use; returns
// where the unfinished line begins.
size_t LineCounter::ScanCompleteLines(const unsigned char* s, size_t n) {
  ScanTarget target{
      &record_, this, [](void* context, const unsigned char* line, size_t length, bool inComment) {
        return static_cast<LineCounter*>(context)->CountLineInBlock(line, length, inComment);
      }};
  const ScanEnd end = CurrentScan()(s, n, inBlockComment_, target);
  inBlockComment_ = end.inBlockComment;
  return end.unfinished;
}

// A line wholly in the block, without its line feed, that may hold markers
// or carriage returns, starting in the comment state the scan has reached;
// returns the state the line leaves.
bool LineCounter::CountLineInBlock(const unsigned char* s, size_t n, bool inBlockComment) {
  inBlockComment_ = inBlockComment;
  size_t length = n;
  while (length > 0 && s[length - 1] == kCarriageReturn) --length;
  if (!FindByte(s, length, kCarriageReturn)) {
    CountLineWithoutCarriageReturn(s, length);
    return inBlockComment_;
  }
  lineOpen_ = true;
  FeedWithCarriageReturns(s, n);
  EndLine();
  return inBlockComment_;
}

void LineCounter::Finish() {
  if (lineOpen_) EndLine();
}

// A line wholly in the block that holds no carriage return.
void LineCounter::CountLineWithoutCarriageReturn(const unsigned char* s, size_t n) {
  const std::string_view text = Trim(std::string_view(reinterpret_cast<const char*>(s), n));
  if (text.empty()) {
    record_.TotalLines += 1;
    record_.BlankLines += 1;
    return;
  }
  // Every marker holds a "/": without one the line is a single piece.
  if (!FindByte(reinterpret_cast<const unsigned char*>(text.data()), text.size(), '/')) {
    const auto length = static_cast<int64_t>(text.size());
    record_.TotalLines += 1;
    record_.TotalChars += length;
    if (inBlockComment_) {
      AddPieceInComment(record_);
    } else {
      const auto* t = reinterpret_cast<const unsigned char*>(text.data());
      AddPlainPiece(record_, length, SpacePairs(t, 0, text.size()), Semicolons(t, 0, text.size()));
    }
    return;
  }
  lineOpen_ = true;
  ClassifyLine(s, n, true);
  EndLine();
}

void LineCounter::FeedWithCarriageReturns(const unsigned char* s, size_t n) {
  while (n > 0) {
    const unsigned char* cr = FindByte(s, n, kCarriageReturn);
    size_t run = cr ? static_cast<size_t>(cr - s) : n;
    Feed(s, run);
    if (!cr) break;
    n -= run + 1;
    s += run + 1;
  }
}

// Classifies bytes that may not end the line. Bytes held back from the last
// call are joined to the first bytes of this one in a small buffer, so the
// decision about a "/" sees the bytes after it.
void LineCounter::Feed(const unsigned char* s, size_t n) {
  if (n == 0) return;
  if (tailSize_ > 0) {
    unsigned char joined[8];
    size_t held = tailSize_;
    size_t take = std::min(n, sizeof joined - held);
    std::memcpy(joined, tail_, held);
    std::memcpy(joined + held, s, take);
    tailSize_ = 0;
    size_t used = ClassifyLine(joined, held + take, false);
    if (used < held) {
      // Only possible when this call brought too few bytes to decide; they
      // all wait for the next one.
      tailSize_ = held + take - used;
      std::memcpy(tail_, joined + used, tailSize_);
      return;
    }
    s += used - held;
    n -= used - held;
  }
  size_t used = ClassifyLine(s, n, false);
  tailSize_ = n - used;
  std::memcpy(tail_, s + used, tailSize_);
}

void LineCounter::EndLine() {
  if (tailSize_ > 0) {
    unsigned char held[2];
    size_t n = tailSize_;
    std::memcpy(held, tail_, n);
    tailSize_ = 0;
    ClassifyLine(held, n, true);
  }
  if (mode_ == Mode::Open) {
    // An opened comment that does not close on its line.
    inBlockComment_ = true;
    AddUnclosedComment(record_, lineLast_ - openStart_ + 1);
  } else {
    FinishPlainPiece();
  }
  record_.TotalLines += 1;
  if (lineFirst_ < 0) {
    record_.BlankLines += 1;
  } else {
    record_.TotalChars += lineLast_ - lineFirst_ + 1;
  }
  lineOpen_ = false;
  pos_ = 0;
  lineFirst_ = lineLast_ = -1;
  prev_ = 0;
  mode_ = Mode::Plain;
  ResetPiece();
}

// Classifies s[0, n), the next bytes of the line, as pieces between the
// markers "/*", "*/" and "//". Unless `final` (the line ends after s), stops
// in front of a "/" whose next two bytes are not there yet and returns how
// many bytes it used.
//
// The pieces follow from the leftmost-first rules of the classifier:
// a "/*" cuts the text before it off as a piece of its own, and what follows
// is one comment piece up to the first "*/" after the "/*" (its own "*" may
// be that one's, as in "/*/"); outside of such a piece a "*/" ends a piece
// unless its "/" begins a "/*", and a "//" only counts unless its second "/"
// begins a "/*".
size_t LineCounter::ClassifyLine(const unsigned char* s, size_t n, bool final) {
  size_t k = 0;
  while (k < n) {
    if (mode_ == Mode::Open) {
      k = ScanOpen(s, k, n);
      continue;
    }
    const unsigned char* slash = FindByte(s + k, n - k, '/');
    size_t m = slash ? static_cast<size_t>(slash - s) : n;
    PlainSpan(s, k, m);
    if (m == n) {
      k = n;
      break;
    }
    if (!final && m + 2 >= n) {
      pos_ += static_cast<int64_t>(m);
      return m;
    }
    int next = m + 1 < n ? s[m + 1] : -1;
    int64_t at = pos_ + static_cast<int64_t>(m);
    if (SlashCloses(prev_, next)) {
      CloseByStarSlash(at - 1);
      lineLast_ = at;
      prev_ = '/';
      k = m + 1;
    } else if (SlashOpens(next)) {
      FinishPlainPiece();
      if (lineFirst_ < 0) lineFirst_ = at;
      lineLast_ = at + 1;
      mode_ = Mode::Open;
      openStart_ = at;
      prev_ = '*';
      k = m + 2;
    } else if (SlashStartsLineComment(next, m + 2 < n ? s[m + 2] : -1)) {
      LineComment(at);
      prev_ = '/';
      k = m + 2;
    } else {
      PlainSpan(s, m, m + 1);
      k = m + 1;
    }
  }
  pos_ += static_cast<int64_t>(n);
  return n;
}

// Inside a comment piece opened by "/*": only its closing "*/" matters.
size_t LineCounter::ScanOpen(const unsigned char* s, size_t k, size_t n) {
  size_t from = k;
  while (k < n) {
    const unsigned char* slash = FindByte(s + k, n - k, '/');
    if (!slash) break;
    size_t m = static_cast<size_t>(slash - s);
    unsigned char before = m > from ? s[m - 1] : prev_;
    if (ClosesComment(before)) {
      AddClosedComment(record_);
      lineLast_ = pos_ + static_cast<int64_t>(m);
      prev_ = '/';
      mode_ = Mode::Plain;
      ResetPiece();
      return m + 1;
    }
    k = m + 1;
  }
  size_t last = n;
  while (last > from && IsBlankByte(s[last - 1])) --last;
  if (last > from) lineLast_ = pos_ + static_cast<int64_t>(last - 1);
  prev_ = s[n - 1];
  return n;
}

// Bytes of a plain piece that hold no "/": updates its length, its space
// pairs and its terminators, leaving out leading and trailing blanks.
void LineCounter::PlainSpan(const unsigned char* s, size_t a, size_t b) {
  if (a == b) return;
  size_t f = a;
  while (f < b && IsBlankByte(s[f])) ++f;
  int64_t leading = (prev_ == ' ' && s[a] == ' ') + SpacePairs(s, a, f);
  if (f == b) {
    pendingPairs_ += leading;
    prev_ = s[b - 1];
    return;
  }
  size_t l = b - 1;
  while (IsBlankByte(s[l])) --l;
  int64_t first = pos_ + static_cast<int64_t>(f);
  if (pieceStart_ < 0) {
    pieceStart_ = first;
  } else {
    spacePairs_ += pendingPairs_ + leading;
  }
  if (lineFirst_ < 0) lineFirst_ = first;
  spacePairs_ += SpacePairs(s, f, l + 1);
  terminators_ += Semicolons(s, f, l + 1);
  pieceLast_ = lineLast_ = pos_ + static_cast<int64_t>(l);
  if (sawLineComment_) textAfterLineComment_ = true;
  pendingPairs_ = SpacePairs(s, l + 1, b);
  prev_ = s[b - 1];
}

// A "//" at line offset `at`. Only the first one of a piece counts; the text
// before it is what may be code.
void LineCounter::LineComment(int64_t at) {
  if (!sawLineComment_) {
    sawLineComment_ = true;
    if (pieceStart_ < 0) {
      cutLength_ = 0;
      pieceStart_ = at;
    } else {
      cutLength_ = pieceLast_ - pieceStart_ + 1;
      cutPairs_ = spacePairs_;
      cutTerminators_ = terminators_;
    }
  } else {
    textAfterLineComment_ = true;
  }
  if (lineFirst_ < 0) lineFirst_ = at;
  pendingPairs_ = 0;
  pieceLast_ = lineLast_ = at + 1;
}

// A plain piece that ends with the "*/" starting at `tokenStart`: it closes
// any block comment, and counts as a comment when text stands before the "*/".
void LineCounter::CloseByStarSlash(int64_t tokenStart) {
  AddClosingPiece(record_, pieceStart_ >= 0 && pieceStart_ < tokenStart);
  inBlockComment_ = false;
  ResetPiece();
}

// A plain piece that ends at a "/*" or at the end of the line.
void LineCounter::FinishPlainPiece() {
  if (pieceStart_ >= 0) {
    if (inBlockComment_) {
      AddPieceInComment(record_);
    } else if (!sawLineComment_) {
      AddPlainPiece(record_, pieceLast_ - pieceStart_ + 1, spacePairs_, terminators_);
    } else {
      AddLineCommentPiece(record_, textAfterLineComment_, cutLength_, cutPairs_, cutTerminators_);
    }
  }
  ResetPiece();
}

void LineCounter::ResetPiece() {
  pieceStart_ = pieceLast_ = -1;
  spacePairs_ = pendingPairs_ = terminators_ = 0;
  sawLineComment_ = textAfterLineComment_ = false;
  cutLength_ = cutPairs_ = cutTerminators_ = 0;
}

void CountFile(SourceFile& file, Metrics& module, ReadBuffer& buffer) {
  Metrics record = Metrics::Create(false, std::string());
  LineCounter counter(record);
  int64_t remaining = file.CurrentSize();
  while (remaining > 0) {
    size_t want =
        static_cast<size_t>(std::min<int64_t>(remaining, static_cast<int64_t>(buffer.size())));
    size_t got = file.Read(buffer.data(), want);
    if (got == 0) throw InOutError{kReadBeyondEnd, FailSite::SourceRead};
    counter.ReadBlock(buffer.data(), got);
    remaining -= static_cast<int64_t>(got);
  }
  counter.Finish();
  file.Close();
  module.Add(record);
}

void CountBytes(std::string_view bytes, Metrics& module) {
  Metrics record = Metrics::Create(false, std::string());
  LineCounter counter(record);
  counter.ReadBlock(bytes.data(), bytes.size());
  counter.Finish();
  module.Add(record);
}

}  // namespace brindle
