// The rules that give a piece of a line its counts, each in one place. The
// line counter, which reads a line byte by byte, and the chunk scan, which
// counts whole lines from byte masks, both decide with these, so a change of
// rule is made here once and both counters follow it.
#ifndef BRINDLE_COUNTING_PIECE_RULES_H_
#define BRINDLE_COUNTING_PIECE_RULES_H_

#include <cstdint>

#include "metrics/counters.h"

namespace brindle {

// A piece shorter than this is never code.
constexpr int64_t MinCodeLength = 2;
// The length of each comment marker: a piece of this length that begins with
// one is that marker alone.
constexpr int64_t MarkerLength = 2;

// Bytes of value 32 or less: space, tab, CR, NUL and the other control bytes.
constexpr bool IsBlankByte(unsigned char c) { return c <= 32; }

// The statement terminator a code piece counts.
constexpr bool IsTerminator(unsigned char c) { return c == ';'; }

constexpr bool IsShortPiece(int64_t length) { return length < MinCodeLength; }

// The shortest a piece can be that has text on both sides of a boundary
// between two bytes, such as the start of a chunk: one character on each.
constexpr int64_t ShortestSplitPiece = 2;

// A piece that begins with a marker and is no longer than it: it counts as
// nothing, not even a comment.
constexpr bool IsMarkerOnly(int64_t length) { return length <= MarkerLength; }

// The code characters of `pieces` code pieces of `length` trimmed bytes in
// all, holding `pairs` space pairs: the last character of a piece is never
// counted, and a run of spaces counts once.
constexpr int64_t CodeChars(int64_t length, int64_t pairs, int64_t pieces = 1) {
  return length - pieces - pairs;
}

// What a "/" outside a "/*" comment is, from the byte before it in the line
// and the two after it (-1 where the line has none). Leftmost first: a "*/"
// ends a piece unless its "/" begins a "/*", and a "//" counts unless its
// second "/" begins a "/*".
// Each test holds where the ones before it fail.
constexpr bool SlashCloses(int before, int next) { return before == '*' && next != '*'; }
constexpr bool SlashOpens(int next) { return next == '*'; }
constexpr bool SlashStartsLineComment(int next, int after) { return next == '/' && after != '*'; }

enum class SlashRole { Plain, Closes, Opens, LineComment };

constexpr SlashRole RoleOfSlash(int before, int next, int after) {
  if (SlashCloses(before, next)) return SlashRole::Closes;
  if (SlashOpens(next)) return SlashRole::Opens;
  if (SlashStartsLineComment(next, after)) return SlashRole::LineComment;
  return SlashRole::Plain;
}

// Inside a "/*" comment only a "*/" matters; the opener's own "*" may be
// that one's, as in "/*/".
constexpr bool ClosesComment(int before) { return before == '*'; }

// A piece with no marker, outside any block comment: code, or blank when it
// is short, which still adds its characters.
inline void AddPlainPiece(Counters& counts, int64_t length, int64_t pairs, int64_t terminators) {
  if (IsShortPiece(length)) {
    counts.BlankLines += 1;
    counts.CodeChars += length;
    return;
  }
  counts.CodeLines += 1;
  counts.CodeChars += CodeChars(length, pairs);
  counts.Terminators += terminators;
}

// A piece with text inside a block comment the line began in.
inline void AddPieceInComment(Counters& counts) { counts.CommentLines += 1; }

// A piece ended by "*/", which closes any block comment: a comment when text
// stands before its "*/".
inline void AddClosingPiece(Counters& counts, bool textBeforeMarker) {
  counts.CommentLines += textBeforeMarker;
}

// A "/*" comment that closes on its line.
inline void AddClosedComment(Counters& counts) { counts.CommentLines += 1; }

// A "/*" comment still open at the end of its line, `length` bytes from its
// "/*" to its last text.
inline void AddUnclosedComment(Counters& counts, int64_t length) {
  counts.CommentLines += !IsMarkerOnly(length);
}

// A piece with a "//" outside a block comment: a comment when text follows
// its first "//", and the text before that "//" (`cutLength` bytes, maybe
// none) a piece of its own; a bare "//" that opens the piece is blank.
inline void AddLineCommentPiece(Counters& counts, bool textAfterMarker, int64_t cutLength,
                                int64_t cutPairs, int64_t cutTerminators) {
  if (textAfterMarker) counts.CommentLines += 1;
  if (cutLength > 0) {
    AddPlainPiece(counts, cutLength, cutPairs, cutTerminators);
  } else if (!textAfterMarker) {
    counts.BlankLines += 1;
  }
}

// Whole lines without markers, each one piece, summed: `lines` lines,
// `textLines` of them with text; `length`, `pairs` and `semicolons` are those
// of all their trimmed text, and the `short` ones those of the lines whose
// piece is short.
struct LineSums {
  int64_t lines = 0;
  int64_t textLines = 0;
  int64_t length = 0;
  int64_t pairs = 0;
  int64_t semicolons = 0;
  int64_t shortLines = 0;
  int64_t shortLength = 0;
  int64_t shortPairs = 0;
  int64_t shortSemicolons = 0;
};

// What AddPlainPiece, or AddPieceInComment inside a block comment, gives
// each of the lines summed in `sums`, added up without a branch per line.
inline void AddPlainLines(Counters& counts, const LineSums& sums, bool inComment) {
  counts.TotalLines += sums.lines;
  counts.TotalChars += sums.length;
  if (inComment) {
    counts.CommentLines += sums.textLines;
    counts.BlankLines += sums.lines - sums.textLines;
    return;
  }
  const int64_t codeLines = sums.textLines - sums.shortLines;
  counts.CodeLines += codeLines;
  counts.BlankLines += sums.lines - codeLines;
  counts.CodeChars += sums.shortLength + CodeChars(sums.length - sums.shortLength,
                                                   sums.pairs - sums.shortPairs, codeLines);
  counts.Terminators += sums.semicolons - sums.shortSemicolons;
}

// One line without markers, blank unless `hasText`: what AddPlainPiece or
// AddPieceInComment gives it, added without a branch.
inline void AddPlainLine(Counters& counts, bool inComment, bool hasText, int64_t length,
                         int64_t pairs, int64_t semicolons) {
  const bool isPiece = hasText && !inComment;
  const bool isShort = isPiece && IsShortPiece(length);
  const bool isCode = isPiece && !isShort;
  counts.TotalLines += 1;
  counts.TotalChars += length;
  counts.BlankLines += !hasText | isShort;
  counts.CommentLines += hasText && inComment;
  counts.CodeLines += isCode;
  counts.CodeChars += isShort ? length : 0;
  counts.CodeChars += isCode ? CodeChars(length, pairs) : 0;
  counts.Terminators += isCode ? semicolons : 0;
}

// The same decision over 64 lines at once, as bit masks: `firsts` and `lasts`
// mark the first and the last text byte of each line (the same bit for a
// line of one character). Gives the firsts of the lines whose piece is short.
// A line's last text is never more than a short piece's length past its
// first without a line feed between them, so shifted lasts meet only their
// own line's first.
inline uint64_t ShortLineFirsts(uint64_t firsts, uint64_t lasts) {
  uint64_t near = 0;
  for (int64_t d = 0; d < MinCodeLength - 1; ++d) near |= lasts >> d;
  return firsts & near;
}

// The bytes of the short lines whose firsts are `shortFirsts` after their
// first text, up to their last: none where a short piece has one character.
inline uint64_t ShortLineInnerBytes(uint64_t shortFirsts, uint64_t lasts) {
  uint64_t bytes = 0;
  uint64_t growing = shortFirsts;
  for (int64_t d = 1; d < MinCodeLength - 1; ++d) {
    growing = (growing & ~lasts) << 1;
    bytes |= growing;
  }
  return bytes;
}

}  // namespace brindle

#endif  // BRINDLE_COUNTING_PIECE_RULES_H_
