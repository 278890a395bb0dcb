#include "metrics/ratio.h"

#include <string_view>

#include "metrics/report_format.h"

namespace brindle {
namespace {

// Every step is exact integer arithmetic, so the text is the same whatever
// the compiler makes of long double and whatever printf rounds like.
using Uint128 = unsigned __int128;

constexpr uint64_t kPowersOfTen[] = {
    1ull,
    10ull,
    100ull,
    1000ull,
    10000ull,
    100000ull,
    1000000ull,
    10000000ull,
    100000000ull,
    1000000000ull,
    10000000000ull,
    100000000000ull,
    1000000000000ull,
    10000000000000ull,
    100000000000000ull,
    1000000000000000ull,
    10000000000000000ull,
    100000000000000000ull,
    1000000000000000000ull,
    10000000000000000000ull,
};

int BitLength(uint64_t v) { return v == 0 ? 0 : 64 - __builtin_clzll(v); }

// A double as significand * 2^exponent, significand in [2^52, 2^53).
struct Binary {
  uint64_t significand;
  int exponent;
};

// a / d rounded to nearest-even with a 64-bit significand, as the FPU's
// extended division does, then rounded again to a double. The second rounding
// sees only the 64-bit result, so a quotient just off a halfway point between
// two doubles can land on the other double than a single rounding would give.
Binary ExtendedQuotientAsDouble(uint64_t a, uint64_t d) {
  const int aBits = BitLength(a);
  const int dBits = BitLength(d);
  const uint64_t aTop = a << (64 - aBits);
  const uint64_t dTop = d << (64 - dBits);

  // 65 quotient bits (64 kept, one guard) and whether anything is left over.
  const Uint128 dividend = static_cast<Uint128>(aTop) << 64;
  Uint128 quotient = dividend / dTop;
  Uint128 remainder = dividend % dTop;
  int exponent = aBits - dBits - 64;
  if ((quotient >> 64) == 0) {
    remainder <<= 1;
    quotient <<= 1;
    if (remainder >= dTop) {
      remainder -= dTop;
      quotient |= 1;
    }
    --exponent;
  }

  uint64_t extended = static_cast<uint64_t>(quotient >> 1);
  ++exponent;
  const bool guard = (quotient & 1) != 0;
  if (guard && (remainder != 0 || (extended & 1) != 0)) {
    if (++extended == 0) {
      extended = 1ull << 63;
      ++exponent;
    }
  }

  const uint64_t dropped = extended & 0x7ff;
  uint64_t significand = extended >> 11;
  exponent += 11;
  if (dropped > 0x400 || (dropped == 0x400 && (significand & 1) != 0)) {
    if (++significand == 1ull << 53) {
      significand >>= 1;
      ++exponent;
    }
  }
  return {significand, exponent};
}

// floor(log2(significand / divisor)), both above 0.
int FloorLog2OfRatio(uint64_t significand, uint64_t divisor) {
  const int shift = BitLength(significand) - BitLength(divisor);
  const bool reaches =
      shift >= 0 ? static_cast<Uint128>(significand) >= static_cast<Uint128>(divisor) << shift
                 : static_cast<Uint128>(significand) << -shift >= divisor;
  return reaches ? shift : shift - 1;
}

// The decimal exponent search for values of 16 and more: k is
// floor(e * log10(2)) with log10(2) taken as 19728 / 65536, which never
// overshoots. The divisions are done exactly; the FPU's rounded divisions
// cannot move the value across a power of two here (a double is at least one
// of its own units away from 16 * 10^k), so both find the same exponent.
int DecimalExponent(const Binary& value) {
  int decimalExponent = 0;
  for (;;) {
    const int e =
        value.exponent + FloorLog2OfRatio(value.significand, kPowersOfTen[decimalExponent]);
    const int k = (e * 19728) >> 16;
    if (k == 0) return decimalExponent;
    decimalExponent += k;
  }
}

Uint128 RoundHalfEven(Uint128 quotient, bool aboveHalf, bool atHalf) {
  if (aboveHalf || (atHalf && (quotient & 1) != 0)) ++quotient;
  return quotient;
}

// value * 10^places rounded to an integer, ties to even; places may be
// negative. The ranges met here (values up to 2^63, places from -1 to 17)
// keep every intermediate below 2^118.
Uint128 ScaleRoundHalfEven(const Binary& value, int places) {
  if (places < 0) {
    // Only integers this large need it, so the exponent is not negative.
    const Uint128 whole = static_cast<Uint128>(value.significand) << value.exponent;
    const uint64_t divisor = kPowersOfTen[-places];
    const Uint128 rest = whole % divisor;
    return RoundHalfEven(whole / divisor, 2 * rest > divisor, 2 * rest == divisor);
  }
  const Uint128 scaled = static_cast<Uint128>(value.significand) * kPowersOfTen[places];
  if (value.exponent >= 0) return scaled << value.exponent;
  const int shift = -value.exponent;
  const Uint128 rest = scaled & ((static_cast<Uint128>(1) << shift) - 1);
  const Uint128 half = static_cast<Uint128>(1) << (shift - 1);
  return RoundHalfEven(scaled >> shift, rest > half, rest == half);
}

// The quotient in thousandths: first rounded to 17 significant places (fewer
// for large values) and only then half up to three decimals, so a double just
// below x.xxx5 still rounds up.
Uint128 Thousandths(const Binary& value) {
  // value < 16 exactly when value < 2^4.
  const bool belowSixteen = value.exponent + 53 <= 4;
  const int places = belowSixteen ? 17 : 17 - DecimalExponent(value);
  const Uint128 rounded = ScaleRoundHalfEven(value, places);
  if (places <= 3) return rounded * kPowersOfTen[3 - places];
  const uint64_t divisor = kPowersOfTen[places - 3];
  return rounded / divisor + (rounded % divisor >= divisor / 2 ? 1 : 0);
}

// The text right-aligned in the ratio column, or in full where it is wider.
std::string RightAligned(std::string_view text) {
  std::string field(text.size() < kRatioWidth ? kRatioWidth - text.size() : 0, ' ');
  field.append(text);
  return field;
}

}  // namespace

std::string FormatRatio(int64_t numerator, int64_t denominator) {
  if (denominator < 1) return RightAligned("Nan");

  const bool negative = numerator < 0;
  // Magnitude through unsigned arithmetic, so the most negative value works.
  const uint64_t magnitude =
      negative ? 0 - static_cast<uint64_t>(numerator) : static_cast<uint64_t>(numerator);
  const Uint128 thousandths =
      magnitude == 0
          ? 0
          : Thousandths(ExtendedQuotientAsDouble(magnitude, static_cast<uint64_t>(denominator)));

  // Up to 20 integer digits, the point, three decimals and a sign.
  char buffer[32];
  char* end = buffer + sizeof buffer;
  char* begin = end;
  uint64_t whole = static_cast<uint64_t>(thousandths / 1000);
  unsigned fraction = static_cast<unsigned>(thousandths % 1000);
  for (int i = 0; i < 3; ++i) {
    *--begin = static_cast<char>('0' + fraction % 10);
    fraction /= 10;
  }
  *--begin = '.';
  do {
    *--begin = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole != 0);
  // A value that rounds to zero is written without a sign.
  if (negative && thousandths != 0) *--begin = '-';

  return RightAligned(std::string_view(begin, static_cast<size_t>(end - begin)));
}

}  // namespace brindle
