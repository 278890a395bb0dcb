/*
 * Pins down the order CollateNames gives to file names and which names MatchWildcard accepts.
 * Hand-written tables cover single rules, one listing checks them together under std::sort, and
 * random names test the properties a sort relies on. The random names are joined from fragments
 * whose characters are known in advance, so each carries its bytes along with the units they
 * decode to. CollateNames sees the bytes, ReferenceCollate works from the units and falls back on
 * the bytes, and the signs must agree. A new fragment has to keep bytes and units in step, or the
 * reference itself is wrong.
 */
#include "platform/names-posix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace brindle {
namespace {

// The property tests compare signs only, so CollateNames may return any magnitude while
// ReferenceCollate gives -1, 0 or 1.
int Sign(int v) { return (v > 0) - (v < 0); }

// Each row: `lower` sorts strictly before `higher`, checked both ways round.
struct Ordered {
  const char* lower;
  const char* higher;
  const char* why;
};

// Levels are tried in turn: base characters, accents, case, then raw bytes. So co-op.c against
// Coop.c is settled by c before C once the hyphen is dropped, while against coop.c nothing differs
// until the bytes, where - (0x2D) comes before o (0x6F). A literal is split where a hex escape is
// followed by a character that is itself a hex digit; unsplit, the escape would swallow that
// character.
const Ordered kOrdered[] = {
    {"foo.c", "Foo.cpp", "proper prefix on level 1 beats case"},
    {"Foo.cpp", "foo.h", "c < h on level 1 beats case"},
    {"_x.c", "1.c", "symbols before digits"},
    {"1.c", "a.c", "digits before letters"},
    {"a.c", "\xC3\x9F.c", "letters before other characters (sharp s)"},
    {"file10.c", "file2.c", "digits compare as characters"},
    {"x.c", "X.c", "lowercase first"},
    {"aB", "Ab", "the first case difference decides"},
    {"Ab", "ac", "case only breaks ties"},
    {"co-op.c", "coop.c", "hyphen decides on bytes only"},
    {"co-op.c", "Coop.c", "hyphen ignored before case is looked at"},
    {"coop.c", "co-op.d", "hyphen ignored on level 1"},
    {"it's", "its.c", "apostrophe ignored on level 1"},
    {"a'b", "a-b", "apostrophe and hyphen differ on bytes only"},
    {"-a", "a", "leading hyphen only breaks the tie"},
    {"a", "a-", "trailing hyphen: proper prefix on bytes"},
    {"", "-", "empty name first"},
    {"", "a", "empty name first"},
    {"-\xC3\xA9", "\xC3\xA9-", "bytes compare unsigned"},
    {"a", "a.c", "proper prefix first"},
    {"abc", "abcd", "proper prefix first"},
    {"[", "{", "brackets are symbols with their own keys"},
    {"@", "`", "symbols compare by code point, not folded"},
    {"e", "\xC3\xA8", "no accent before an accent"},
    {"\xC3\xA8", "\xC3\xA9", "accents by code point: grave before acute"},
    {"E", "\xC3\xA9", "accent decides before case"},
    {"\xC3\xA9", "\xC3\x89", "same accent: lowercase first"},
    {"\xC3\x89", "\xC3\xAA", "accent before case"},
    {"\xC3\xA9", "ea", "proper prefix on level 1 beats accents"},
    {"\xC3\xA9"
     "a",
     "eb", "letters decide before accents"},
    {"Ze\xC3\xA9",
     "z\xC3\xA9"
     "e",
     "first accent difference decides, not case"},
    {"z", "\xC3\xA6", "ae ligature is not a Latin letter here"},
    {"\xC3\x97", "0", "multiplication sign is a symbol"},
    {"\xC3\xB7", "0", "division sign is a symbol"},
    {"\xC2\xAA", "0", "feminine ordinal (below U+00C0) is a symbol"},
    {"\xC3\xB8", "\xE2\x82\xAC", "o with stroke (other) before the euro sign"},
    {"s", "\xC5\x9E", "S cedilla is an s"},
    {"\xC5\x9E", "t", "S cedilla is an s"},
    {"\xC3\x9C", "\xC7\x95", "U+01D5 is a u built on U+00DC"},
    {"\xC7\x95", "v", "U+01D5 is a u built on U+00DC"},
    {"\xC7\x85", "\xC7\x86", "ligatures with compatibility decompositions are other"},
    {"z", "\xC7\x85", "ligatures with compatibility decompositions are other"},
    // U+0130 takes the code point of its lowercase form, i, as its accent.
    {"I", "\xC4\xB0", "I with dot above: accent U+0069, after no accent"},
    {"i", "\xC4\xB0", "I with dot above: accent U+0069, after no accent"},
    {"\xC4\xB0", "\xC3\xAC", "I with dot above before i grave"},
    {"\xC4\xB0", "\xC3\x8C", "I with dot above before I grave"},
    {"\xC4\xB0", "\xC4\xAF", "I with dot above before i ogonek"},
    {"\xC4\xB0.c", "\xC3\xAC.c", "I with dot above before i grave"},
    {"\xC4\xB0", "j", "I with dot above is an i"},
    {"e", "\xE9", "invalid byte E9 is Latin-1 e acute"},
    {"\xE9", "f", "invalid byte E9 is Latin-1 e acute"},
    {"\xC3\xA9", "\xE9", "valid and Latin-1 e acute tie until the bytes"},
    {"a\xAF", "\xC0\xAF", "overlong C0 AF is A grave and a macron, not a slash"},
    {"\xC0\xAF", "b", "overlong C0 AF is A grave and a macron, not a slash"},
    {"a", "\xE0\x80\xAF", "overlong E0 80 AF: E0 is a grave, not a slash"},
    {"\xE0\x80\xAF", "b", "overlong E0 80 AF: E0 is a grave, not a slash"},
    {"z", "\xF0\x80\x80\xAF", "overlong F0 80 80 AF: F0 is eth, not a slash"},
    {"z", "\xE0\xA0\x80", "E0 A0 80 is the valid U+0800"},
    {"\xED\xA0\x80", "j", "surrogate ED A0 80: ED is i acute"},
    {"z", "\xED\x9F\xBF", "ED 9F BF is the valid U+D7FF"},
    {"\xF4\x90\x80\x80", "p", "F4 90 80 80 is past U+10FFFF: F4 is o circumflex"},
    {"z", "\xF4\x8F\xBF\xBF", "F4 8F BF BF is the valid U+10FFFF"},
    {"\xE2\x82", "b", "truncated euro sign: E2 is a circumflex"},
    {"\xE2\x82", "\xE2\x82\xAC", "truncated sequence is not the euro sign"},
    {"\x80", "0", "lone continuation byte is a C1 control, a symbol"},
    {"\xE4\xB8\xAD", "\xF0\x9F\x98\x80", "others by code point across lengths"},
};

TEST(CollateNames, OrderedPairs) {
  for (const Ordered& c : kOrdered) {
    // EXPECT rather than ASSERT, so one failing row does not hide the rows after it.
    EXPECT_LT(CollateNames(c.lower, c.higher), 0) << c.why << ": " << c.lower << " vs " << c.higher;
    EXPECT_GT(CollateNames(c.higher, c.lower), 0) << c.why << ": " << c.higher << " vs " << c.lower;
  }
}

TEST(CollateNames, ZeroOnlyForSameBytes) {
  for (const char* s :
       {"", "a", "co-op.c", "\xC3\xA9", "\xE9", "\xED\xA0\x80", "\xF0\x9F\x98\x80"}) {
    EXPECT_EQ(CollateNames(s, s), 0) << s;
  }
  // Pairs equal on every level but the bytes.
  EXPECT_NE(CollateNames("coop.c", "co-op.c"), 0);
  // Both read as e acute, but one is two bytes long and the other a single Latin-1 byte.
  EXPECT_NE(CollateNames("\xC3\xA9", "\xE9"), 0);
  EXPECT_NE(CollateNames("a-", "a'"), 0);
  // Embedded NUL is a byte like any other.
  EXPECT_LT(CollateNames(std::string_view("a", 1), std::string_view("a\0", 2)), 0);
}

TEST(CollateNames, SortsADirectory) {
  std::vector<std::string> names = {
      "foo.h", "X.c",    "file2.c",  "Foo.cpp",    "a.c", "co-op.c",    "_x.c",       "1.c", "x.c",
      "foo.c", "coop.c", "file10.c", "\xC3\xA9.c", "e.c", "\xC3\xA8.c", "\xC3\x89.c", "E.c"};
  std::sort(names.begin(), names.end(),
            [](const std::string& l, const std::string& r) { return CollateNames(l, r) < 0; });
  // Accent outranks case, so E.c comes before the accented names, and file10.c precedes file2.c
  // because 1 < 2 as characters.
  const std::vector<std::string> expected = {
      "_x.c",  "1.c",        "a.c",        "co-op.c",    "coop.c",   "e.c",
      "E.c",   "\xC3\xA8.c", "\xC3\xA9.c", "\xC3\x89.c", "file10.c", "file2.c",
      "foo.c", "Foo.cpp",    "foo.h",      "x.c",        "X.c"};
  EXPECT_EQ(names, expected);
}

// A second, deliberately naive statement of the order over a fixed set of
// fragments: each fragment's characters are listed by hand, and the levels
// are compared one after another on materialised key lists. No fragment
// starts with a continuation byte, so fragments never merge when decoded.
struct Unit {
  // The number is also the rank on level 1, so the classes must keep this numeric order. Only
  // class 2 takes part in levels 2 and 3.
  int cls;  // -1 ignored, 0 symbol, 1 digit, 2 letter, 3 other
  // The lowercase base letter for a letter, the code point for the other classes, so a and A share
  // a key.
  uint32_t key;
  // Zero for a plain letter, otherwise the code point of the lowercase form: e acute has 0xE9 in
  // both cases, which leaves the difference to `upper`.
  uint32_t accent;
  bool upper;
};

struct Fragment {
  std::string bytes;
  std::vector<Unit> units;
};

// Built on the first call and kept until the program ends, so the returned reference stays valid.
// Malformed sequences expand to one unit per byte: ED A0 80 gives an i with accent 0xED, then the
// symbols 0xA0 and 0x80.
const std::vector<Fragment>& Fragments() {
  static const std::vector<Fragment> f = {
      {"a", {{2, 'a', 0, false}}},
      {"A", {{2, 'a', 0, true}}},
      {"b", {{2, 'b', 0, false}}},
      {"B", {{2, 'b', 0, true}}},
      {"e", {{2, 'e', 0, false}}},
      {"E", {{2, 'e', 0, true}}},
      {"z", {{2, 'z', 0, false}}},
      {"\xC3\xA9", {{2, 'e', 0xE9, false}}},
      {"\xC3\x89", {{2, 'e', 0xE9, true}}},
      {"\xC3\xA8", {{2, 'e', 0xE8, false}}},
      {"\xE9", {{2, 'e', 0xE9, false}}},
      {"i", {{2, 'i', 0, false}}},
      {"\xC3\xAC", {{2, 'i', 0xEC, false}}},
      {"\xC4\xB0", {{2, 'i', 0x69, true}}},
      {"0", {{1, '0', 0, false}}},
      {"1", {{1, '1', 0, false}}},
      {"9", {{1, '9', 0, false}}},
      {"-", {{-1, 0, 0, false}}},
      {"'", {{-1, 0, 0, false}}},
      {".", {{0, '.', 0, false}}},
      {"_", {{0, '_', 0, false}}},
      {"\xC3\x9F", {{3, 0xDF, 0, false}}},
      {"\xC3\x97", {{0, 0xD7, 0, false}}},
      {"\xE4\xB8\xAD", {{3, 0x4E2D, 0, false}}},
      {"\xF0\x9F\x98\x80", {{3, 0x1F600, 0, false}}},
      {"\xED\xA0\x80", {{2, 'i', 0xED, false}, {0, 0xA0, 0, false}, {0, 0x80, 0, false}}},
      {"\xC0\xAF", {{2, 'a', 0xE0, true}, {0, 0xAF, 0, false}}},
      {"\xF4\x90\x80\x80",
       {{2, 'o', 0xF4, false}, {0, 0x90, 0, false}, {0, 0x80, 0, false}, {0, 0x80, 0, false}}},
      {"\xE2\x82", {{2, 'a', 0xE2, false}, {0, 0x82, 0, false}}},
  };
  return f;
}

struct Sample {
  std::string bytes;
  std::vector<Unit> units;
};

// Builds the full key lists of one level at a time and lets the first level that differs decide.
// For e against C3 A9, level 1 gives (2, 'e') on both sides; level 2 gives 0 against 0xE9, so the
// result is -1 and case is not looked at.
int ReferenceCollate(const Sample& a, const Sample& b) {
  using Keys = std::vector<std::tuple<int, uint32_t>>;
  auto level = [](const Sample& s, int which) {
    Keys k;
    for (const Unit& u : s.units) {
      // Class goes before key, so a digit sorts before a letter whatever their code points.
      // Ignored units add nothing, which makes a- and a equal on this level.
      if (which == 1 && u.cls >= 0) k.emplace_back(u.cls, u.key);
      // Plain letters add a 0 to keep positions aligned: with e acute last the accents are 0, 0,
      // 0xE9, with it in the middle 0, 0xE9, 0, and the second letter decides.
      if (which == 2 && u.cls == 2) k.emplace_back(0, u.accent);
      if (which == 3 && u.cls == 2) k.emplace_back(0, u.upper ? 1 : 0);
    }
    return k;
  };
  for (int which = 1; which <= 3; ++which) {
    const Keys ka = level(a, which);
    const Keys kb = level(b, which);
    // Vectors compare lexicographically and a proper prefix is the smaller one, which puts a
    // before a.c.
    if (ka != kb) return ka < kb ? -1 : 1;
  }
  // Where plain char is signed, a vector of char would hold 0xC3 as a negative value and sort it
  // before a hyphen.
  std::vector<unsigned char> ba(a.bytes.begin(), a.bytes.end());
  std::vector<unsigned char> bb(b.bytes.begin(), b.bytes.end());
  return ba == bb ? 0 : (ba < bb ? -1 : 1);
}

// GoogleTest builds a fresh fixture for each test, so each starts from the same seed and does not
// depend on the tests run before it.
class CollateNamesProperty : public ::testing::Test {
 protected:
  // Both bounds are inclusive: a name may have no fragments at all, and a maximum of 0 gives only
  // the empty name.
  Sample Random(size_t max_fragments) {
    Sample s;
    const size_t n = std::uniform_int_distribution<size_t>(0, max_fragments)(rng_);
    for (size_t i = 0; i < n; ++i) Append(s);
    return s;
  }
  void Append(Sample& s) {
    const auto& all = Fragments();
    // The upper bound of the distribution is inclusive, hence size() - 1.
    const Fragment& f = all[std::uniform_int_distribution<size_t>(0, all.size() - 1)(rng_)];
    s.bytes += f.bytes;
    s.units.insert(s.units.end(), f.units.begin(), f.units.end());
  }
  // Names of a directory share long prefixes; the fast path skips them.
  Sample WithPrefix(const Sample& prefix, size_t max_fragments) {
    Sample s = prefix;
    const Sample tail = Random(max_fragments);
    s.bytes += tail.bytes;
    s.units.insert(s.units.end(), tail.units.begin(), tail.units.end());
    return s;
  }

  // A fixed seed repeats the same names from run to run; another standard library may draw
  // differently from the same engine.
  std::mt19937 rng_{20240611};
};

TEST_F(CollateNamesProperty, AgreesWithReferenceAndIsAntisymmetric) {
  for (int round = 0; round < 20000; ++round) {
    // Even rounds share no prefix and odd rounds share up to five fragments, so both kinds of pair
    // are tried.
    const Sample prefix = Random(round % 2 == 0 ? 0 : 5);
    // Either tail may be empty, so one name can be a prefix of the other or equal to it.
    const Sample a = WithPrefix(prefix, 4);
    const Sample b = WithPrefix(prefix, 4);
    const int ab = CollateNames(a.bytes, b.bytes);
    ASSERT_EQ(Sign(ab), ReferenceCollate(a, b)) << a.bytes << " vs " << b.bytes;
    ASSERT_EQ(Sign(CollateNames(b.bytes, a.bytes)), -Sign(ab)) << a.bytes << " vs " << b.bytes;
    // Works both ways: equal bytes must give zero, and zero must mean equal bytes.
    ASSERT_EQ(ab == 0, a.bytes == b.bytes) << a.bytes << " vs " << b.bytes;
  }
}

TEST_F(CollateNamesProperty, IsTransitive) {
  for (int round = 0; round < 20000; ++round) {
    const Sample prefix = Random(3);
    std::string s[3];
    for (std::string& x : s) x = WithPrefix(prefix, 3).bytes;
    // The three rotations catch a cycle: with s0 < s1 < s2 < s0, both conditions hold and the last
    // comparison fails.
    for (int i = 0; i < 3; ++i) {
      const std::string& x = s[i];
      const std::string& y = s[(i + 1) % 3];
      const std::string& z = s[(i + 2) % 3];
      if (CollateNames(x, y) <= 0 && CollateNames(y, z) <= 0) {
        ASSERT_LE(CollateNames(x, z), 0) << x << " / " << y << " / " << z;
      }
    }
  }
}

TEST_F(CollateNamesProperty, SortedListIsStrictlyIncreasingPairwise) {
  std::vector<std::string> names(300);
  for (std::string& name : names) name = Random(6).bytes;
  std::sort(names.begin(), names.end(),
            [](const std::string& l, const std::string& r) { return CollateNames(l, r) < 0; });
  // Duplicates are neighbours after the sort, since only equal bytes compare as zero. One left in
  // would fail the strict check below.
  names.erase(std::unique(names.begin(), names.end()), names.end());
  for (size_t i = 0; i < names.size(); ++i) {
    // Comparing with all later names, not just the next, also shows contradictions between distant
    // ones; 300 names make at most 300 * 299 / 2 = 44850 pairs.
    for (size_t j = i + 1; j < names.size(); ++j) {
      ASSERT_LT(CollateNames(names[i], names[j]), 0) << names[i] << " vs " << names[j];
    }
  }
}

struct WildcardCase {
  const char* name;
  const char* pattern;
  bool match;
};

const WildcardCase kWildcard[] = {
    {"x.cpp", "*.cpp", true},
    {"x.CPP", "*.cpp", true},
    {"x.cppx", "*.cpp", false},
    {".cpp", "*.cpp", true},
    {"a.C", "*.c", true},
    {"A.C", "a.c", true},
    {"a.c", "?.c", true},
    {"ab.c", "?.c", false},
    {".c", "?.c", false},
    {"a*b", "a?b", true},
    {"anything", "*", true},
    {"a.b", "*.*", true},
    {"README", "*.*", false},
    {"README", "*.", false},
    {"README.", "*.", true},
    {"a", "a*", true},
    {"a", "**a**", true},
    {"a", "?*", true},
    {"a", "*?", true},
    {"a", "??", false},
    {"aab", "*ab", true},
    {"abcabd", "*abd", true},
    {"aXbYc", "a*b*c", true},
    {"aXcYb", "a*b*c", false},
    {"main.c.bak", "*.c", false},
    {"x.c", "", false},
    {"", "", false},
    {"x.c", "x.c ", false},
    {"[a].c", "[a].c", true},
    {"a.c", "[a].c", false},
    {"a.c", "[ab].c", false},
    {"a\\b", "a\\b", true},
    {"ab", "a\\b", false},
    {"a.c", "sub/*.c", false},
    {"[", "{", false},
    {"@", "`", false},
    {"_", "\x7F", false},
    {"\\", "|", false},
    {"\xC3\xA9", "?", false},
    {"\xC3\xA9", "??", true},
    {"\xC3\xA9", "\xC3\x89", false},
    {"\xC1", "\xE1", false},
    {"\xC3\xA9.C", "*.c", true},
    // A matcher that retries every star's choice never finishes this one.
    {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
     "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
     "*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b", false},
};

TEST(MatchWildcard, Table) {
  for (const WildcardCase& c : kWildcard) {
    // The quotes make an empty string or a trailing space visible in the failure message.
    EXPECT_EQ(MatchWildcard(c.name, c.pattern), c.match)
        << '"' << c.name << "\" vs \"" << c.pattern << '"';
  }
}

}  // namespace
}  // namespace brindle
