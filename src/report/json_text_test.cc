/*
 * Compares what AppendJsonString and AppendScriptNumber append with tables of literal results. The
 * strings cover escapes, valid UTF-8 and invalid bytes, the numbers both sides of the exact limit.
 * Each row starts from an empty string.
 */
#include "report/json_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace brindle::report {
namespace {

// The input with a NUL is given its length, as a plain literal would end there. A rejected
// sequence is converted byte by byte: 0xE2 0x82 gives 0xC3 0xA2 0xC2 0x82.
TEST(JsonString, Bytes) {
  const struct {
    std::string bytes;
    std::string json;
  } cases[] = {
      {"plain name", "\"plain name\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {std::string("t\tn\nnul\0", 8), "\"t\\u0009n\\u000anul\\u0000\""},
      {"</script>", "\"\\u003c/script>\""},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
       "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\""},
      {"caf\xE9", "\"caf\xC3\xA9\""},                    // a Windows code page's e acute
      {"\xE2\x82", "\"\xC3\xA2\xC2\x82\""},              // a sequence cut short
      {"\xC0\xAF", "\"\xC3\x80\xC2\xAF\""},              // an overlong slash
      {"\xED\xA0\x80", "\"\xC3\xAD\xC2\xA0\xC2\x80\""},  // a surrogate
      {"\xF4\x90\x80\x80", "\"\xC3\xB4\xC2\x90\xC2\x80\xC2\x80\""},  // beyond U+10FFFF
      {"\x7F", "\"\\u007f\""},
  };
  for (const auto& c : cases) {
    std::string out;
    AppendJsonString(out, c.bytes);
    EXPECT_EQ(out, c.json) << c.bytes;
  }
}

// 2^53 itself fits a double but is quoted, since 2^53 + 1 rounds to the same double.
TEST(JsonString, ScriptNumbers) {
  const struct {
    int64_t value;
    const char* json;
  } cases[] = {
      {0, "0"},
      {9007199254740991, "9007199254740991"},  // 2^53 - 1, the last a double holds with all below
      {9007199254740992, "\"9007199254740992\""},
      {-9007199254740992, "\"-9007199254740992\""},
      {INT64_MAX, "\"9223372036854775807\""},
  };
  for (const auto& c : cases) {
    std::string out;
    AppendScriptNumber(out, c.value);
    EXPECT_EQ(out, c.json) << c.value;
  }
}

}  // namespace
}  // namespace brindle::report
