#include "platform/names-posix.h"

#include "platform/platform.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace brindle {

namespace {

// What one character contributes to each level. `primary` is 0 for the
// characters that only break ties (hyphen, apostrophe); otherwise it packs
// class and key so that comparing two primaries compares (class, key).
// `accent` and `upper` are 0/false for everything but Latin letters, so two
// equal primaries of non-letters never produce a level 2 or 3 difference.
struct Weights {
  uint32_t primary;
  uint16_t accent;
  bool upper;
};

enum Class : uint32_t { kSymbol = 0, kDigit = 1, kLetter = 2, kOther = 3 };

constexpr uint32_t Primary(Class c, char32_t key) {
  // Keys are code points (< 2^21); +1 keeps 0 free for "ignored".
  return ((static_cast<uint32_t>(c) << 21) | static_cast<uint32_t>(key)) + 1;
}

struct LatinLetter {
  char base;
  bool upper;
  uint16_t accent;
};

constexpr char32_t kLatinFirst = 0x00C0;
constexpr LatinLetter kLatinLetters[] = {
#include "platform/latin-letters-posix.inc"
};
static_assert(sizeof(kLatinLetters) / sizeof(kLatinLetters[0]) == 0x0250 - 0x00C0,
              "latin-letters-posix.inc covers U+00C0..U+024F");

constexpr std::array<Weights, 128> MakeAsciiWeights() {
  std::array<Weights, 128> t{};
  for (char32_t c = 0; c < 128; ++c) {
    if (c == '-' || c == '\'') {
      t[c] = {0, 0, false};
    } else if (c >= 'a' && c <= 'z') {
      t[c] = {Primary(kLetter, c), 0, false};
    } else if (c >= 'A' && c <= 'Z') {
      t[c] = {Primary(kLetter, c - 'A' + 'a'), 0, true};
    } else if (c >= '0' && c <= '9') {
      t[c] = {Primary(kDigit, c), 0, false};
    } else {
      t[c] = {Primary(kSymbol, c), 0, false};
    }
  }
  return t;
}
constexpr std::array<Weights, 128> kAsciiWeights = MakeAsciiWeights();

Weights Classify(char32_t c) {
  if (c < 0x80) return kAsciiWeights[c];
  if (c < kLatinFirst || c == 0x00D7 || c == 0x00F7) return {Primary(kSymbol, c), 0, false};
  if (c < 0x0250) {
    const LatinLetter& l = kLatinLetters[c - kLatinFirst];
    if (l.base != 0) return {Primary(kLetter, static_cast<char32_t>(l.base)), l.accent, l.upper};
  }
  return {Primary(kOther, c), 0, false};
}

bool InRange(std::string_view s, size_t i, unsigned lo, unsigned hi) {
  if (i >= s.size()) return false;
  const unsigned b = static_cast<unsigned char>(s[i]);
  return b >= lo && b <= hi;
}

// Decodes the character at s[pos] and advances past it. Only well-formed
// UTF-8 counts as a sequence (no overlong forms, surrogates or code points
// past U+10FFFF); any other byte is the character of its own value, which
// reads Latin-1 names sensibly. The decision never looks past an ASCII byte.
char32_t NextChar(std::string_view s, size_t& pos) {
  const unsigned b0 = static_cast<unsigned char>(s[pos]);
  size_t len = 0;
  char32_t c = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    if (InRange(s, pos + 1, 0x80, 0xBF)) {
      len = 2;
      c = b0 & 0x1F;
    }
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    const unsigned lo = b0 == 0xE0 ? 0xA0 : 0x80;
    const unsigned hi = b0 == 0xED ? 0x9F : 0xBF;
    if (InRange(s, pos + 1, lo, hi) && InRange(s, pos + 2, 0x80, 0xBF)) {
      len = 3;
      c = b0 & 0x0F;
    }
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    const unsigned lo = b0 == 0xF0 ? 0x90 : 0x80;
    const unsigned hi = b0 == 0xF4 ? 0x8F : 0xBF;
    if (InRange(s, pos + 1, lo, hi) && InRange(s, pos + 2, 0x80, 0xBF) &&
        InRange(s, pos + 3, 0x80, 0xBF)) {
      len = 4;
      c = b0 & 0x07;
    }
  }
  if (len == 0) {
    ++pos;
    return b0;
  }
  for (size_t k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(s[pos + k]) & 0x3F);
  pos += len;
  return c;
}

// The weights of the next character that counts on level 1; false at the end.
inline bool NextWeights(std::string_view s, size_t& pos, Weights& w) {
  while (pos < s.size()) {
    const unsigned char b = static_cast<unsigned char>(s[pos]);
    if (b < 0x80) {
      ++pos;
      w = kAsciiWeights[b];
    } else {
      w = Classify(NextChar(s, pos));
    }
    if (w.primary != 0) return true;
  }
  return false;
}

int Sign(int v) { return (v > 0) - (v < 0); }

}  // namespace

// Levels 1 to 3 are decided in one walk: while the primaries agree, both
// names hold their letters at the same places, so the first accent and the
// first case difference met on the way are exactly what levels 2 and 3
// would find by walking the letters again. Nothing is allocated.
int CollateNames(std::string_view a, std::string_view b) {
  // A shared byte prefix that ends on an ASCII byte decodes identically and
  // on its own in both names, so it cannot decide any level: skip it.
  const size_t shared = std::min(a.size(), b.size());
  size_t cut = 0;
  for (size_t k = 0; k < shared && a[k] == b[k]; ++k) {
    if (static_cast<unsigned char>(a[k]) < 0x80) cut = k + 1;
  }
  a.remove_prefix(cut);
  b.remove_prefix(cut);

  int accents = 0;
  int cases = 0;
  size_t i = 0;
  size_t j = 0;
  for (;;) {
    Weights wa;
    Weights wb;
    const bool more_a = NextWeights(a, i, wa);
    const bool more_b = NextWeights(b, j, wb);
    if (!more_a || !more_b) {
      if (more_a != more_b) return more_a ? 1 : -1;
      break;
    }
    if (wa.primary != wb.primary) return wa.primary < wb.primary ? -1 : 1;
    if (accents == 0 && wa.accent != wb.accent) accents = wa.accent < wb.accent ? -1 : 1;
    if (cases == 0 && wa.upper != wb.upper) cases = wa.upper ? 1 : -1;
  }
  if (accents != 0) return accents;
  if (cases != 0) return cases;
  // string_view compares as unsigned bytes, a proper prefix first.
  return Sign(a.compare(b));
}

namespace {

unsigned char FoldAscii(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

}  // namespace

// Greedy matching with one remembered star: when a later literal fails, only
// the most recent star needs to swallow one more byte, because any earlier
// star's choice is covered by it. Worst case name length times pattern
// length, and names are at most NAME_MAX bytes.
bool MatchWildcard(std::string_view name, std::string_view pattern) {
  if (pattern.empty()) return false;
  size_t n = 0;
  size_t p = 0;
  size_t star = std::string_view::npos;
  size_t resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || FoldAscii(static_cast<unsigned char>(pattern[p])) ==
                                         FoldAscii(static_cast<unsigned char>(name[n])))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

const char kPathSeparator = '/';

bool IsLabelDelimiter(char c) { return c == '/'; }

int CompareNames(const std::string& a, const std::string& b) { return CollateNames(a, b); }

bool MatchFileSpec(const std::string& name, const std::string& pattern) {
  return MatchWildcard(name, pattern);
}

// The order of readdir differs from machine to machine; the report must not.
void OrderSubdirectories(std::vector<std::string>& names) {
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return CollateNames(a, b) < 0; });
}

}  // namespace brindle
