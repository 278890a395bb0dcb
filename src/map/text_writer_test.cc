#include "map/text_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/diff_trees.h"

namespace brindle::map {
namespace {

using test::Lines;
using test::MakeTree;

// The root's module a is in the totals only; lib/net/deep is three levels down.
report::Tree Sample() {
  return MakeTree({{"a", Lines(1)},
                   {"src/x", Lines(2)},
                   {"lib/b", Lines(10)},
                   {"lib/net/c", Lines(100)},
                   {"lib/net/deep/d", Lines(1)}});
}

TEST(Text, DepthAndOrder) {
  const struct {
    size_t depth;
    int sort;
    const char* text;
  } cases[] = {
      {2, -1,
       "Path         Total  Code  Commt  Blank  Termn  TotChars  CodeChar  Cmt/CL\n"
       ".             1026   570    342    114    456      6840      3420   0.600\n"
       "  src           18    10      6      2      8       120        60   0.600\n"
       "  lib          999   555    333    111    444      6660      3330   0.600\n"
       "    lib/net    909   505    303    101    404      6060      3030   0.600\n"},
      // By Code, largest first; the columns narrow to what is shown.
      {1, 1,
       "Path   Total  Code  Commt  Blank  Termn  TotChars  CodeChar  Cmt/CL\n"
       ".       1026   570    342    114    456      6840      3420   0.600\n"
       "  lib    999   555    333    111    444      6660      3330   0.600\n"
       "  src     18    10      6      2      8       120        60   0.600\n"},
      {0, -1,
       "Path  Total  Code  Commt  Blank  Termn  TotChars  CodeChar  Cmt/CL\n"
       ".      1026   570    342    114    456      6840      3420   0.600\n"},
      {999999999, -1,
       "Path                Total  Code  Commt  Blank  Termn  TotChars  CodeChar  Cmt/CL\n"
       ".                    1026   570    342    114    456      6840      3420   0.600\n"
       "  src                  18    10      6      2      8       120        60   0.600\n"
       "  lib                 999   555    333    111    444      6660      3330   0.600\n"
       "    lib/net           909   505    303    101    404      6060      3030   0.600\n"
       "      lib/net/deep      9     5      3      1      4        60        30   0.600\n"},
  };
  for (const auto& c : cases) {
    TextOptions options;
    options.Depth = c.depth;
    options.Sort = c.sort;
    std::string out;
    WriteText(Sample(), options, out);
    EXPECT_EQ(out, c.text) << c.depth << " " << c.sort;
  }
}

// A control byte in a name is shown escaped and a letter of two bytes takes
// one column; the report's separator joins the paths; equal counts keep the
// report's order; a directory without code has no Cmt/CL.
TEST(Text, NamesSeparatorsTiesAndNan) {
  report::Tree tree =
      MakeTree({{"\xc3\xa9\x1b/m", Lines(0)}, {"b/n", Lines(1)}, {"a/x/y", Lines(1)}}, "C:\\src");
  tree.Separator = '\\';
  TextOptions options;
  options.Sort = 0;
  std::string out;
  WriteText(tree, options, out);
  EXPECT_EQ(out,
            "Path     Total  Code  Commt  Blank  Termn  TotChars  CodeChar  Cmt/CL\n"
            "C:\\src      18    10      6      2      8       120        60   0.600\n"
            "  b          9     5      3      1      4        60        30   0.600\n"
            "  a          9     5      3      1      4        60        30   0.600\n"
            "    a\\x      9     5      3      1      4        60        30   0.600\n"
            "  \xc3\xa9\\x1B      0     0      0      0      0         0         0     Nan\n");
}

// Every control byte is escaped, the C1 controls too, as raw bytes or in
// UTF-8 (a terminal may take 0x9B for the start of a command); letters in
// other scripts and single bytes from 0xA0 stay as they are.
TEST(Text, ControlBytesInNames) {
  const struct {
    std::string name, shown;
  } cases[] = {
      {"a\x1b[2Jb", "a\\x1B[2Jb"},           // C0
      {"a\x7f", "a\\x7F"},                   // DEL
      {"a\x9b[31m", "a\\x9B[31m"},           // C1, a raw byte
      {"a\xc2\x9b[31m", "a\\xC2\\x9B[31m"},  // C1 in UTF-8
      {"\xc3\xa9t\xe9", "\xc3\xa9t\xe9"},    // letters
  };
  for (const auto& c : cases) {
    report::Tree tree = MakeTree({{c.name + "/m", Lines(1)}}, "r");
    TextOptions options;
    options.Depth = 1;
    std::string out;
    WriteText(tree, options, out);
    const std::string row = "  " + c.shown + " ";
    EXPECT_NE(out.find("\n" + row), std::string::npos) << out;
  }
}

// A deep chain, each path its parent's and one name more, down to the last.
TEST(Text, DeepChain) {
  constexpr size_t kDepth = 1000;
  report::Tree tree;
  int32_t dir = 0;
  for (size_t i = 0; i < kDepth; ++i) dir = tree.AddChild(dir, report::NodeKind::Directory, "d");
  TextOptions options;
  options.Depth = 2 * kDepth;
  std::string out;
  WriteText(tree, options, out);
  EXPECT_EQ(static_cast<size_t>(std::count(out.begin(), out.end(), '\n')), kDepth + 2);
  std::string last = "d";
  for (size_t i = 1; i < kDepth; ++i) last += "/d";
  EXPECT_NE(out.find("\n" + std::string(2 * kDepth, ' ') + last + "  "), std::string::npos);
}

}  // namespace
}  // namespace brindle::map
