// The order of names in the Windows build: the user locale's collation.
#include "platform/platform.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace brindle {
namespace {

// The properties the file list's order must have, as the user locale's
// collation gives them: each pair in ascending order.
TEST(Win32CompareNames, UserLocaleCollation) {
  const struct {
    const char* lower;
    const char* higher;
  } cases[] = {
      {"a.c", "B.c"},                              // letters before case
      {"x.c", "X.c"},                              // lowercase first
      {"foo.c", "Foo.cpp"},                        // a prefix first, whatever its case
      {"Foo.cpp", "foo.h"},    {"e.c", "\xE9.c"},  // no accent before an accent
      {"\xE9.c", "f.c"},                           // letters before accents
      {"_x.c", "1.c"},                             // symbols before digits
      {"1.c", "a.c"},                              // digits before letters
      {"file10.c", "file2.c"},                     // digits compared as characters
      {"coop.c", "co-op.c"},                       // the hyphen only breaks a tie
  };
  for (const auto& c : cases) {
    EXPECT_LT(CompareNames(c.lower, c.higher), 0) << c.lower << " " << c.higher;
    EXPECT_GT(CompareNames(c.higher, c.lower), 0) << c.lower << " " << c.higher;
  }
  EXPECT_EQ(CompareNames("foo.c", "foo.c"), 0);
  // The collation ignores the soft hyphen, yet these are two files.
  EXPECT_LT(CompareNames("a.c", "a\xAD.c"), 0);
  EXPECT_GT(CompareNames("a\xAD.c", "a.c"), 0);
}

}  // namespace
}  // namespace brindle
