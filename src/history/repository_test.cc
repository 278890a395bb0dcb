#include "history/repository.h"

#include <gtest/gtest.h>

#include <string>

namespace brindle::history {
namespace {

TEST(Quoted, OutsideTextCannotEndOrForgeTheLine) {
  const struct {
    std::string text;
    const char* shown;
  } cases[] = {
      {"main", "'main'"},
      {"", "''"},
      {"it's", "'it\\'s'"},
      {"a\\b", "'a\\\\b'"},
      {"two\nlines\r", "'two\\nlines\\r'"},
      {std::string("nul\0tab\t\x1b[31m\x7f", 14), "'nul\\x00tab\\t\\x1b[31m\\x7f'"},
      {"h\xc3\xa9", "'h\xc3\xa9'"},
  };
  for (const auto& c : cases) EXPECT_EQ(Quoted(c.text), c.shown);
}

}  // namespace
}  // namespace brindle::history
