#include "metrics/ratio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace brindle {
namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

struct RatioCase {
  int64_t numerator;
  int64_t denominator;
  const char* expected;
};

void ExpectRatios(const std::vector<RatioCase>& cases) {
  for (const RatioCase& c : cases) {
    EXPECT_EQ(FormatRatio(c.numerator, c.denominator), c.expected)
        << c.numerator << " / " << c.denominator;
  }
}

TEST(FormatRatioTest, DenominatorBelowOneIsNan) {
  ExpectRatios({
      {0, 0, "    Nan"},
      {5, 0, "    Nan"},
      {5, -1, "    Nan"},
      {kMax, -1, "    Nan"},
      {0, kMin, "    Nan"},
      {kMin, kMin, "    Nan"},
  });
}

TEST(FormatRatioTest, ThreeDecimalsRightAligned) {
  ExpectRatios({
      {0, 5, "  0.000"},
      {0, 1, "  0.000"},
      {1, 1, "  1.000"},
      {1, 3, "  0.333"},
      {2, 3, "  0.667"},
      {15, 1, " 15.000"},
      {31, 2, " 15.500"},
      {123456, 1000, "123.456"},
      {3, 10, "  0.300"},
      {2, 15, "  0.133"},
      {7, 10, "  0.700"},
      {232, 10, " 23.200"},
      {16, 30, "  0.533"},
      {8, 54, "  0.148"},
      {26, 30, "  0.867"},
      {472, 30, " 15.733"},
      {kMax, kMax, "  1.000"},
      {1, kMax, "  0.000"},
  });
}

TEST(FormatRatioTest, FourthDecimalOfFiveRoundsUp) {
  ExpectRatios({
      {1, 16, "  0.063"},
      {625, 10000, "  0.063"},
      {250625, 10000, " 25.063"},
      {5, 10000, "  0.001"},
      {4999, 10000000, "  0.000"},
  });
}

TEST(FormatRatioTest, DoubleJustBelowHalfRoundsUpThroughSeventeenPlaces) {
  // These doubles lie a hair below x.xxx5; the first rounding to 17 places
  // (fewer from 16 up) reaches the 5, the second then rounds up.
  ExpectRatios({
      {211, 2000, "  0.106"},
      {9, 2000, "  0.005"},
      {5, 1000, "  0.005"},
      {39811, 2000, " 19.906"},
      {451101, 2000, "225.551"},
      {57677000011, 2000, "28838500.006"},
  });
}

TEST(FormatRatioTest, CarriesRunLeft) {
  ExpectRatios({
      {9995, 10000, "  1.000"},
      {99996, 10000, " 10.000"},
      {159995, 10000, " 15.999"},
      {159996, 10000, " 16.000"},
      {99999995, 10000, "9999.999"},
      {99999996, 10000, "10000.000"},
  });
}

// The field's own text: a value as wide as the field has no space in front;
// the row puts one there (metrics_test.cc).
TEST(FormatRatioTest, WideValuesAreWrittenInFull) {
  ExpectRatios({
      {100, 1, "100.000"},
      {1000, 1, "1000.000"},
      {1234567, 1000, "1234.567"},
      {2147483647, 1, "2147483647.000"},
      {1000000007, 3, "333333335.667"},
  });
}

TEST(FormatRatioTest, LargeValuesRoundAtFewerPlaces) {
  // From 16 up the places are 17 - E, E being found by the power-of-two
  // search rather than by counting digits: 117.559 keeps 16 places where a
  // digit count would give 15 and round up to 117.560.
  ExpectRatios({
      {16, 1, " 16.000"},
      {235119, 2000, "117.559"},
      {2036481, 2000, "1018.240"},
      {2022555071, 2000, "1011277.535"},
      // E = 13: four places, the tie survives to the half-up step.
      {1600000000000001, 16, "100000000000000.063"},
      // E = 14: three places, so the tie .0625 goes to even.
      {2251799813685249, 16, "140737488355328.062"},
      {1234567890123456789, 1000, "1234567890123456.750"},
      // E = 18: rounded to tens, so 2^63 reads ...810.
      {kMax, 1, "9223372036854775810.000"},
      {kMax, 3, "3074457345618258430.000"},
  });
}

TEST(FormatRatioTest, NegativeNumeratorsKeepTheirSign) {
  ExpectRatios({
      {-1, 3, " -0.333"},
      {-1, 16, " -0.063"},
      {-211, 2000, " -0.106"},
      {-5, 10000, " -0.001"},
      {-1, 100000, "  0.000"},
      {kMin, kMax, " -1.000"},
      {kMin, 1, "-9223372036854775810.000"},
      {kMin, 3, "-3074457345618258430.000"},
  });
}

TEST(FormatRatioTest, ExtendedQuotientIsRoundedTwice) {
  // Each quotient lies within 2^-64 of a value halfway between two doubles,
  // on the side of the odd one: a single rounding gives the odd double, the
  // 64-bit quotient lands on the halfway value and then rounds to the even
  // one. Those two doubles straddle x.xxx5, so the text shows which route
  // was taken; the text after "single" is what one rounding would give.
  ExpectRatios({
      {4782214092545, 1144207223961, "  4.180"},    // single 4.179
      {22840988271797, 54840307975503, "  0.416"},  // single 0.417
      {33576965048413, 4136367730017, "  8.117"},   // single 8.118
      {19849587707447, 133028095363, "149.214"},    // single 149.213
      {13891951236663, 11205549587, "1239.738"},    // single 1239.739
      {9187244971654, 2712069, "3387541.014"},      // single 3387541.015
      {315211911151672, 27503, "11461001023.585"},  // single 11461001023.586
  });
}

// The slow way: the FPU's own extended division, the double's exact decimal
// digits from a big integer, the exponent search in long double as the
// original arithmetic does it, and both roundings on the digit string.
class ReferenceRatio {
 public:
  static bool Available() {
    if (std::numeric_limits<long double>::digits != 64) return false;
    // An FPU left at double precision would round the division only once.
    volatile long double one = 1;
    volatile long double three = 3;
    const long double third = one / three;
    return third != static_cast<long double>(static_cast<double>(third));
  }

  static std::string Format(int64_t numerator, int64_t denominator) {
    if (denominator < 1) return "    Nan";
    volatile long double n = static_cast<long double>(numerator);
    volatile long double d = static_cast<long double>(denominator);
    const double quotient = static_cast<double>(n / d);
    const bool negative = quotient < 0;
    const double value = std::fabs(quotient);

    std::string digits = "0";
    int point = 1;
    if (value != 0) ExactDigits(value, &digits, &point);

    int places = 17;
    if (value >= 16) places -= DecimalExponent(value);
    digits.append(static_cast<size_t>(places > 3 ? places : 3) + 2, '0');
    RoundAt(&digits, &point, point + places, /*tiesToEven=*/true);
    RoundAt(&digits, &point, point + 3, /*tiesToEven=*/false);

    std::string whole = digits.substr(0, point);
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
    const std::string text = whole + "." + digits.substr(point, 3);
    const bool zero = text.find_first_not_of("0.") == std::string::npos;
    std::string field = (negative && !zero ? "-" : "") + text;
    return std::string(field.size() < 7 ? 7 - field.size() : 0, ' ') + field;
  }

 private:
  // value = significand * 2^exponent = significand * 5^-exponent / 10^-exponent.
  static void ExactDigits(double value, std::string* digits, int* point) {
    int exponent = 0;
    const double fraction = std::frexp(value, &exponent);
    const uint64_t significand = static_cast<uint64_t>(std::ldexp(fraction, 53));
    exponent -= 53;

    const uint64_t kBase = 1000000000;
    std::vector<uint64_t> limbs = {significand % kBase, significand / kBase % kBase,
                                   significand / kBase / kBase};
    auto multiply = [&](uint64_t factor) {
      uint64_t carry = 0;
      for (uint64_t& limb : limbs) {
        const uint64_t product = limb * factor + carry;
        limb = product % kBase;
        carry = product / kBase;
      }
      while (carry != 0) {
        limbs.push_back(carry % kBase);
        carry /= kBase;
      }
    };
    if (exponent >= 0) {
      multiply(uint64_t{1} << exponent);
    } else {
      for (int i = 0; i < -exponent; ++i) multiply(5);
    }

    std::string text;
    for (auto limb = limbs.rbegin(); limb != limbs.rend(); ++limb) {
      std::string part = std::to_string(*limb);
      text += std::string(9 - part.size(), '0') + part;
    }
    const int fractionDigits = exponent < 0 ? -exponent : 0;
    if (static_cast<int>(text.size()) <= fractionDigits) {
      text.insert(0, static_cast<size_t>(fractionDigits + 1) - text.size(), '0');
    }
    *digits = text;
    *point = static_cast<int>(text.size()) - fractionDigits;
  }

  static int DecimalExponent(long double value) {
    int exponent = 0;
    for (;;) {
      const int k = (std::ilogb(value) * 19728) >> 16;
      if (k == 0) return exponent;
      exponent += k;
      long double power = 1;
      for (int i = 0; i < k; ++i) power *= 10;
      value /= power;
    }
  }

  // Keeps the digits before position keep, zeroing the rest, and rounds.
  static void RoundAt(std::string* digits, int* point, int keep, bool tiesToEven) {
    std::string& s = *digits;
    const char first = s[keep];
    bool up = first > '5' || (!tiesToEven && first == '5');
    if (tiesToEven && first == '5') {
      const bool beyond = s.find_first_not_of('0', keep + 1) != std::string::npos;
      const bool odd = keep > 0 && (s[keep - 1] - '0') % 2 == 1;
      up = beyond || odd;
    }
    for (size_t i = keep; i < s.size(); ++i) s[i] = '0';
    for (int i = keep - 1; up && i >= 0; --i) {
      up = s[i] == '9';
      s[i] = up ? '0' : static_cast<char>(s[i] + 1);
    }
    if (up) {
      s.insert(0, 1, '1');
      ++*point;
    }
  }
};

TEST(FormatRatioTest, ReferenceReproducesTheTable) {
  if (!ReferenceRatio::Available()) GTEST_SKIP() << "no 64-bit long double division";
  for (auto [numerator, denominator, expected] : std::vector<RatioCase>{
           {1, 16, "  0.063"},
           {211, 2000, "  0.106"},
           {235119, 2000, "117.559"},
           {99999996, 10000, "10000.000"},
           {2251799813685249, 16, "140737488355328.062"},
           {kMax, 3, "3074457345618258430.000"},
           {kMin, 1, "-9223372036854775810.000"},
           {-1, 100000, "  0.000"},
           {4782214092545, 1144207223961, "  4.180"},
           {22840988271797, 54840307975503, "  0.416"},
       }) {
    EXPECT_EQ(ReferenceRatio::Format(numerator, denominator), expected)
        << numerator << " / " << denominator;
  }
}

TEST(FormatRatioTest, MatchesSlowReferenceOnRandomPairs) {
  if (!ReferenceRatio::Available()) GTEST_SKIP() << "no 64-bit long double division";
  std::mt19937_64 random(20240611);
  // Magnitudes spread evenly over the bit lengths, so small report-like
  // ratios and quotients near 2^63 are both well represented.
  auto anyBits = [&](int bits) -> int64_t {
    return bits == 0 ? 0 : static_cast<int64_t>(random() >> (64 - bits));
  };
  int failures = 0;
  for (int i = 0; i < 200000 && failures < 10; ++i) {
    int64_t numerator = anyBits(static_cast<int>(random() % 64));
    const int64_t denominator = anyBits(1 + static_cast<int>(random() % 63));
    if (random() % 8 == 0) numerator = -numerator;
    const std::string expected = ReferenceRatio::Format(numerator, denominator);
    const std::string actual = FormatRatio(numerator, denominator);
    if (actual != expected) {
      ++failures;
      ADD_FAILURE() << numerator << " / " << denominator << ": \"" << actual << "\", reference \""
                    << expected << "\"";
    }
  }
}

}  // namespace
}  // namespace brindle
