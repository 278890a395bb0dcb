/*
 * Builds JSON text by appending to the caller's string. AppendJsonString copies or escapes ASCII
 * byte by byte; from 0x80 up, Utf8Length decides whether a whole sequence is copied or a single
 * byte converted. AppendScriptNumber puts quotes around AppendJsonNumber's digits outside the
 * exact range.
 */
#include "report/json_text.h"

namespace brindle::report {
namespace {

// The length of the valid UTF-8 sequence at `s`, or 0 (RFC 3629: no overlong
// forms, no surrogates, nothing above U+10FFFF).
size_t Utf8Length(std::string_view s) {
  const auto b = [&s](size_t i) { return static_cast<unsigned char>(s[i]); };
  const auto cont = [&](size_t i, unsigned lo, unsigned hi) {
    return i < s.size() && b(i) >= lo && b(i) <= hi;
  };
  // The first byte is read unchecked, so `s` must not be empty.
  const unsigned lead = b(0);
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return cont(1, 0x80, 0xBF) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    // After 0xE0 a second byte below 0xA0 would be overlong; after 0xED one above 0x9F would make
    // a surrogate.
    const unsigned lo = lead == 0xE0 ? 0xA0 : 0x80;
    const unsigned hi = lead == 0xED ? 0x9F : 0xBF;
    return cont(1, lo, hi) && cont(2, 0x80, 0xBF) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    const unsigned lo = lead == 0xF0 ? 0x90 : 0x80;
    const unsigned hi = lead == 0xF4 ? 0x8F : 0xBF;
    return cont(1, lo, hi) && cont(2, 0x80, 0xBF) && cont(3, 0x80, 0xBF) ? 4 : 0;
  }
  return 0;
}

void AppendEscape(std::string& out, unsigned value) {
  static const char kHex[] = "0123456789abcdef";
  out += "\\u00";
  out += kHex[(value >> 4) & 15];
  out += kHex[value & 15];
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view bytes) {
  out += '"';
  size_t i = 0;
  while (i < bytes.size()) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c >= 0x80) {
      const size_t n = Utf8Length(bytes.substr(i));
      // 0xE9 becomes 0xC3 0xA9. One byte is used up, so the next is tried afresh as a lead.
      if (n == 0) {
        // U+0080..U+00FF in UTF-8.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
        ++i;
      } else {
        out.append(bytes.data() + i, n);
        i += n;
      }
      continue;
    }
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == '<' || c == 0x7F) {
      AppendEscape(out, c);
    } else {
      out += static_cast<char>(c);
    }
    ++i;
  }
  out += '"';
}

void AppendJsonNumber(std::string& out, int64_t value) { out += std::to_string(value); }

void AppendScriptNumber(std::string& out, int64_t value) {
  // The largest integer a JavaScript number holds exactly, with all below it.
  constexpr int64_t kExactInScript = (int64_t{1} << 53) - 1;
  // Both bounds are compared directly, because negating INT64_MIN would overflow.
  const bool exact = value <= kExactInScript && value >= -kExactInScript;
  if (!exact) out += '"';
  AppendJsonNumber(out, value);
  if (!exact) out += '"';
}

}  // namespace brindle::report
