#include "walk/walk_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"

namespace brindle {
namespace {

using Strings = std::vector<std::string>;

TEST(BaseName, UpToTheFirstDot) {
  const struct {
    const char* name;
    const char* base;
  } cases[] = {{"foo.cpp", "foo"}, {"foo.tar.h", "foo"}, {"noext", "noext"},
               {".cpp", ""},       {"a..c", "a"},        {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(BaseName(c.name), c.base) << c.name;
}

TEST(SourceFiles, EachNameOnceInTheCollationsOrder) {
  // A directory's files, listed per pattern as a walk that holds its names
  // lists them: case-blind patterns find foo.c twice.
  const Strings files = {"foo.h", "Foo.cpp", "foo.c", "readme", "b.C", "x.cc"};
  const auto list = [&](const std::string& pattern) { return MatchingNames(files, pattern); };
  EXPECT_EQ(SourceFiles({"*.c", "*.cpp", "*.h", "*.C", ""}, list),
            (Strings{"b.C", "foo.c", "Foo.cpp", "foo.h"}));
  EXPECT_EQ(SourceFiles({"", "*.txt"}, list), Strings{});
  EXPECT_EQ(SourceFiles({"?.cc", "f*"}, list), (Strings{"foo.c", "Foo.cpp", "foo.h", "x.cc"}));
}

// Names with a dot are left out, the rest put in the platform's order (on
// POSIX the collation's: _a 1 lib src Src; on Windows the listing's).
TEST(Subdirectories, NamesWithoutADotInThePlatformsOrder) {
  Strings kept = {"lib", "Src", "src", "_a", "1"};
  OrderSubdirectories(kept);
  EXPECT_EQ(Subdirectories({"lib", "old.src", ".git", "Src", "src", "_a", "1"}), kept);
}

}  // namespace
}  // namespace brindle
