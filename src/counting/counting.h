// Source line counting: bytes of a file in, counters of a record out.
#ifndef BRINDLE_COUNTING_COUNTING_H_
#define BRINDLE_COUNTING_COUNTING_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "counting/piece_rules.h"
#include "metrics/counters.h"
#include "metrics/metrics.h"
#include "platform/platform.h"

namespace brindle {

// Removes every leading and trailing byte of value 32 or less.
std::string_view Trim(std::string_view text);

// The characters of a code piece, a run of spaces counted once. The last
// character of a piece is never counted, so "x;" gives 1.
int64_t CountCodeChars(std::string_view piece);

// The places in a piece where two spaces stand side by side.
int64_t CountSpacePairs(std::string_view piece);

// The statement terminators (";") of a code piece.
int64_t CountTerminators(std::string_view piece);

// Counts one file's lines into a record's counters. The file's bytes may arrive in
// blocks of any size: a line that spans blocks is carried in a few bytes of
// state, never copied, so a line of any length takes constant memory.
//
// A line is split into pieces at the comment markers and every piece is
// classified strictly left to right, in one pass: the marker searches never
// go back over bytes already scanned, so a line's time is linear in its
// length whatever it holds.
class LineCounter {
 public:
  // A file starts outside a block comment; a test may start one inside.
  explicit LineCounter(Counters& record, bool inBlockComment = false)
      : record_(record), inBlockComment_(inBlockComment) {}

  // The next bytes of the file, in order. Carriage returns are dropped
  // wherever they stand.
  void ReadBlock(const char* data, size_t size);
  // The end of the file: a last line without a line feed still counts.
  void Finish();

  // Whether the bytes so far end inside a block comment. It carries from
  // line to line within a file.
  bool InBlockComment() const { return inBlockComment_; }

 private:
  enum class Mode { Plain, Open };

  size_t ScanCompleteLines(const unsigned char* s, size_t n);
  bool CountLineInBlock(const unsigned char* s, size_t n, bool inBlockComment);
  void CountLineWithoutCarriageReturn(const unsigned char* s, size_t n);
  void FeedWithCarriageReturns(const unsigned char* s, size_t n);
  void Feed(const unsigned char* s, size_t n);
  void EndLine();
  size_t ClassifyLine(const unsigned char* s, size_t n, bool final);
  size_t ScanOpen(const unsigned char* s, size_t k, size_t n);
  void PlainSpan(const unsigned char* s, size_t a, size_t b);
  void LineComment(int64_t at);
  void CloseByStarSlash(int64_t tokenStart);
  void FinishPlainPiece();
  void ResetPiece();

  Counters& record_;
  bool inBlockComment_;

  // The current line: `pos_` is the offset (carriage returns left out) of the
  // next byte to classify; up to two bytes after a "/" wait in `tail_` until
  // the bytes that decide what the "/" starts have arrived.
  bool lineOpen_ = false;
  int64_t pos_ = 0;
  int64_t lineFirst_ = -1;
  int64_t lineLast_ = -1;
  unsigned char prev_ = 0;
  unsigned char tail_[2] = {0, 0};
  size_t tailSize_ = 0;

  // The current piece.
  Mode mode_ = Mode::Plain;
  int64_t openStart_ = 0;
  int64_t pieceStart_ = -1;
  int64_t pieceLast_ = -1;
  int64_t spacePairs_ = 0;
  int64_t pendingPairs_ = 0;
  int64_t terminators_ = 0;
  bool sawLineComment_ = false;
  bool textAfterLineComment_ = false;
  int64_t cutLength_ = 0;
  int64_t cutPairs_ = 0;
  int64_t cutTerminators_ = 0;
};

// The read buffer of the walk, reused for every file so counting a file
// allocates nothing. 64 KiB stays in the processor's second-level cache while
// the system copies into it and the counter reads it; with 128 KiB a
// whole-tree run spent 1.7 times as long in the system.
class ReadBuffer {
 public:
  static constexpr size_t kSize = 64 * 1024;
  ReadBuffer() : bytes_(kSize) {}
  char* data() { return bytes_.data(); }
  size_t size() const { return bytes_.size(); }

 private:
  std::vector<char> bytes_;
};

// Counts the open `file` and rolls its record into `module`. A file that
// cannot be read throws InOutError and adds nothing.
void CountFile(SourceFile& file, Metrics& module, ReadBuffer& buffer);

// Counts a file whose bytes are all in memory (a blob read from a
// repository) and rolls its record into `module`, as CountFile would.
void CountBytes(std::string_view bytes, Metrics& module);

}  // namespace brindle

#endif  // BRINDLE_COUNTING_COUNTING_H_
