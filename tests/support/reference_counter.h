// A slow, literal model of the line rules, for checking the fast counter:
// every line is read byte by byte, and every piece is trimmed and searched
// for its markers from scratch, exactly in the order the rules give. It is
// quadratic on purpose; give it small inputs only.
#ifndef BRINDLE_TESTS_SUPPORT_REFERENCE_COUNTER_H_
#define BRINDLE_TESTS_SUPPORT_REFERENCE_COUNTER_H_

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "metrics/counters.h"
#include "support/counts.h"

namespace brindle {

// The counters named, as the tables write them, for test messages (PrintTo
// is found by GoogleTest).
inline std::string Show(const Counters& c) {
  std::string text;
  for (const test::CounterName& counter : test::kCounterNames) {
    if (!text.empty()) text += ' ';
    text += std::string(counter.name) + ' ' + std::to_string(c.*(counter.field));
  }
  return text;
}
inline void PrintTo(const Counters& c, std::ostream* out) { *out << Show(c); }

}  // namespace brindle

namespace brindle::reference {

inline std::string Trimmed(std::string_view s) {
  size_t a = 0;
  size_t b = s.size();
  while (a < b && static_cast<unsigned char>(s[a]) <= 32) ++a;
  while (b > a && static_cast<unsigned char>(s[b - 1]) <= 32) --b;
  return std::string(s.substr(a, b - a));
}

// 1-based position of the leftmost occurrence, 0 when there is none.
inline size_t Pos(std::string_view marker, std::string_view s) {
  if (marker.empty() || s.empty()) return 0;
  size_t p = s.find(marker);
  return p == std::string_view::npos ? 0 : p + 1;
}

class Counter {
 public:
  bool InBlockComment = false;
  Counters counts;

  void ClassifyLine(const std::string& line) {
    // Pending pieces, the next one at the back.
    std::vector<std::string> work{line};
    while (!work.empty()) {
      std::string piece = Trimmed(work.back());
      work.pop_back();
      size_t length = piece.size();
      size_t p = Pos("/*", piece);
      if (p >= 2) {
        work.push_back(piece.substr(p - 1));
        work.push_back(piece.substr(0, p - 1));
        continue;
      }
      size_t q = Pos("*/", piece);
      if (q > 0 && q < length - 1) {
        work.push_back(piece.substr(q + 1));
        work.push_back(piece.substr(0, q + 1));
        continue;
      }
      if (p > 0 && q > 0) {
        counts.CommentLines += 1;
        continue;
      }
      if (p > 0) {
        InBlockComment = true;
        if (length > 2) counts.CommentLines += 1;
        continue;
      }
      if (q > 0) {
        InBlockComment = false;
        if (length > 2) counts.CommentLines += 1;
        continue;
      }
      if (InBlockComment) {
        counts.CommentLines += 1;
        continue;
      }
      size_t r = Pos("//", piece);
      if (r == 1) {
        if (length > 2) {
          counts.CommentLines += 1;
        } else {
          counts.BlankLines += 1;
        }
        continue;
      }
      if (r > 1) {
        if (r < length - 1) counts.CommentLines += 1;
        piece = Trimmed(piece.substr(0, r - 1));
        length = piece.size();
      }
      if (length < 2) {
        counts.BlankLines += 1;
        counts.CodeChars += static_cast<int64_t>(length);
      } else {
        counts.CodeLines += 1;
        for (size_t i = 0; i + 1 < length; ++i) {
          if (!(piece[i] == ' ' && piece[i + 1] == ' ')) counts.CodeChars += 1;
        }
        for (char c : piece) counts.Terminators += c == ';';
      }
    }
  }

  void CountLine(const std::string& line) {
    counts.TotalLines += 1;
    counts.TotalChars += static_cast<int64_t>(line.size());
    if (line.empty()) {
      counts.BlankLines += 1;
    } else {
      ClassifyLine(line);
    }
  }

  // A whole file: lines end at LF, CR is dropped wherever it stands.
  void CountFile(std::string_view bytes) {
    InBlockComment = false;
    size_t at = 0;
    while (at < bytes.size()) {
      std::string line;
      while (at < bytes.size() && bytes[at] != '\n') {
        if (bytes[at] != '\r') line.push_back(bytes[at]);
        ++at;
      }
      if (at < bytes.size()) ++at;
      CountLine(Trimmed(line));
    }
  }
};

inline Counters CountFile(std::string_view bytes) {
  Counter counter;
  counter.CountFile(bytes);
  return counter.counts;
}

}  // namespace brindle::reference

#endif  // BRINDLE_TESTS_SUPPORT_REFERENCE_COUNTER_H_
