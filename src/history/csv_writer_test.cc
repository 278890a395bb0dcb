/*
 * Checks AppendCsvField alone, field by field, from plain text through the characters that need
 * quotes to those that would start a formula.
 */
#include "history/csv_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace brindle::history {
namespace {

// "a=b" stays bare because only the first character can make a formula; an empty text stays empty.
TEST(CsvField, QuotedWhereASpreadsheetWouldReadItOtherwise) {
  const struct {
    const char* text;
    const char* field;
  } cases[] = {
      {"plain subject", "plain subject"},
      {"", ""},
      {"a, b", "\"a, b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"cr\rhere", "\"cr\rhere\""},
      // Text that would be taken for a formula stays text.
      {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
      {"+1", "\"'+1\""},
      {"-fix", "\"'-fix\""},
      {"@sum", "\"'@sum\""},
      {"\tx", "\"'\tx\""},
      {"a=b", "a=b"},
  };
  for (const auto& c : cases) {
    std::string out;
    AppendCsvField(out, c.text);
    EXPECT_EQ(out, c.field) << c.text;
  }
}

}  // namespace
}  // namespace brindle::history
