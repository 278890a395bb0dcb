/*
 * Checks the text two message helpers build, as whole strings, so spacing, commas and the line end
 * count too.
 */
#include "companion/messages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/whole_file.h"

namespace brindle::companion {
namespace {

// The cases stand on both sides of each change: 1 alone takes the singular, 999 has no comma and
// 1000 has one. The largest value has 20 digits, so 2 lead and six groups follow.
TEST(Messages, CountedGroupsThousands) {
  const struct {
    uint64_t n;
    const char* text;
  } cases[] = {
      {0, "0 commits"},
      {1, "1 commit"},
      {2, "2 commits"},
      {999, "999 commits"},
      {1000, "1,000 commits"},
      {81966, "81,966 commits"},
      {100000, "100,000 commits"},
      {1234567, "1,234,567 commits"},
      {UINT64_MAX, "18,446,744,073,709,551,615 commits"},
  };
  for (const auto& c : cases) EXPECT_EQ(Counted(c.n, "commit", "commits"), c.text);
}

TEST(Messages, WroteLineShowsTheNameAsText) {
  const Program program{"brindle-x", "1"};
  EXPECT_EQ(WroteLine(program, "out.html", "2 commits"),
            std::string("brindle-x: wrote out.html (2 commits)") + kTextLineEnd);
  // The escape byte must come out as the four visible characters \x1B, so a file name cannot
  // control the terminal.
  EXPECT_EQ(WroteLine(program, "a\x1b[2J.html", "1 commit"),
            std::string("brindle-x: wrote a\\x1B[2J.html (1 commit)") + kTextLineEnd);
}

}  // namespace
}  // namespace brindle::companion
