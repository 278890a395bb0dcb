#include "map/page_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "map/page_assets.h"
#include "support/counts.h"

namespace brindle::map {

using report::NodeKind;
using report::Tree;
namespace {

// Only `text` is put in lower case, so `what` must be given in lower case or it is not found. The
// search moves on by one character after each hit, so overlapping hits count too: "aa" is in "aaa"
// twice.
size_t Occurrences(const std::string& text, const std::string& what) {
  std::string lower = text;
  // tolower is undefined for negative values, which a plain char can hold for bytes past ASCII;
  // hence the unsigned char.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  size_t n = 0;
  for (size_t at = lower.find(what); at != std::string::npos; at = lower.find(what, at + 1)) ++n;
  return n;
}

// A root with two modules, its counters set by hand to their sums: 15 + 10 = 25 lines, 3 + 8 = 11
// of comment. Module "b" has no code lines, so its three ratios per code line have a denominator
// of 0. `name` goes in unescaped, which lets a test pass a name that looks like markup.
Tree TwoModules(const std::string& name) {
  Tree tree(".");
  tree.Nodes[0].Name = ".";
  tree.DirectoriesScanned = 1;
  const int32_t a = tree.AddChild(0, NodeKind::Module, name);
  const int32_t b = tree.AddChild(0, NodeKind::Module, "b");
  tree.Nodes[static_cast<size_t>(a)].Counts =
      test::Counts("total 15 code 10 comment 3 blank 2 term 7 chars 300 codechars 232");
  tree.Nodes[static_cast<size_t>(b)].Counts = test::Counts("total 10 comment 8 blank 2 chars 300");
  tree.Nodes[0].Counts =
      test::Counts("total 25 code 10 comment 11 blank 4 term 7 chars 600 codechars 232");
  for (auto& node : tree.Nodes) node.Members = 1;
  // After the loop, which gives the root 1 as well.
  tree.Nodes[0].Members = 2;
  return tree;
}

// The list of fields, then their values a node, in depth-first order; the
// log's ratios as numbers without trailing zeros, null for Nan.
TEST(PageData, Layout) {
  std::string out;
  AppendPageData(TwoModules("a"), "brindle.log", out);
  // The root's ratios are 11/10, 4/25, 7/10 and 232/10: FormatRatio's "  1.100" is cut to 1.1 and
  // "  0.160" to 0.16. For "a", 2/15 keeps three decimals, 0.133. For "b" only blank lines per
  // line, 2/10, has a value.
  EXPECT_EQ(
      out,
      "{\"root\":\".\",\"separator\":\"/\",\"scanned\":1,\"source\":\"brindle.log\",\"fields\":["
      "{\"name\":\"name\",\"kind\":\"name\"},"
      "{\"name\":\"children\",\"kind\":\"children\",\"about\":\"number of children, -1 for a "
      "module\"},"
      "{\"name\":\"members\",\"kind\":\"members\",\"label\":\"Members\"},"
      "{\"name\":\"total_lines\",\"kind\":\"counter\",\"label\":\"Total\"},"
      "{\"name\":\"code_lines\",\"kind\":\"counter\",\"label\":\"Code\"},"
      "{\"name\":\"comment_lines\",\"kind\":\"counter\",\"label\":\"Commt\"},"
      "{\"name\":\"blank_lines\",\"kind\":\"counter\",\"label\":\"Blank\"},"
      "{\"name\":\"terminators\",\"kind\":\"counter\",\"label\":\"Termn\"},"
      "{\"name\":\"total_chars\",\"kind\":\"counter\",\"label\":\"TotChars\"},"
      "{\"name\":\"code_chars\",\"kind\":\"counter\",\"label\":\"CodeChar\"},"
      "{\"name\":\"comments_per_code\",\"kind\":\"ratio\",\"label\":\"Cmt/CL\",\"about\":\"comment "
      "lines per code line\",\"numerator\":\"comment_lines\",\"denominator\":\"code_lines\"},"
      "{\"name\":\"blanks_per_line\",\"kind\":\"ratio\",\"label\":\"Blk/TL\",\"about\":\"blank "
      "lines per line\",\"numerator\":\"blank_lines\",\"denominator\":\"total_lines\"},"
      "{\"name\":\"terminators_per_code\",\"kind\":\"ratio\",\"label\":\"Trm/CL\",\"about\":"
      "\"terminators per code line\",\"numerator\":\"terminators\",\"denominator\":\"code_"
      "lines\"},"
      "{\"name\":\"chars_per_code\",\"kind\":\"ratio\",\"label\":\"Chr/CL\",\"about\":\"code "
      "characters per code line\",\"numerator\":\"code_chars\",\"denominator\":\"code_lines\"}],"
      "\"nodes\":["
      "\".\",2,2,25,10,11,4,7,600,232,1.1,0.16,0.7,23.2,\n"
      "\"a\",-1,1,15,10,3,2,7,300,232,0.3,0.133,0.7,23.2,\n"
      "\"b\",-1,1,10,0,8,2,0,300,0,null,0.2,null,null]}");
}

// The name a root of "." stands for, after the report's, when it is known.
TEST(PageData, Home) {
  std::string out;
  AppendPageData(TwoModules("a"), "brindle.log", out, {}, "project \"x\"");
  EXPECT_NE(out.find("\"source\":\"brindle.log\",\"home\":\"project \\\"x\\\"\",\"fields\":"),
            std::string::npos)
      << out.substr(0, 120);
}

// Numbers a JavaScript number would round come as their text.
TEST(PageData, ExactNumbers) {
  constexpr int64_t kLargest =
      (int64_t{1} << 53) - 1;  // the last one a double holds with all below
  Tree tree(".");
  tree.Nodes[0].Name = ".";
  const int32_t a = tree.AddChild(0, NodeKind::Module, "a");
  // 2^53 + 1, the first whole number a double cannot hold, so it must come out in quotes.
  tree.Nodes[static_cast<size_t>(a)].Members = kLargest + 2;
  // One code line makes three of the ratios equal to their numerators, before rounding. 2^53 + 1
  // becomes the double 2^53, ending in 992; the largest int64_t becomes 2^63 and is then rounded
  // to tens, ending in 810. 10^15 is a bare number as a counter but quoted as a ratio, because its
  // 16 digits are more than the 15 AppendRatio leaves unquoted.
  tree.Nodes[static_cast<size_t>(a)].Counts = test::Counts(
      "total 9007199254740991 code 1 comment 9007199254740993 term 9223372036854775807 "
      "chars 3 codechars 1000000000000000");
  tree.Nodes[0].Members = tree.Nodes[static_cast<size_t>(a)].Members;
  tree.Nodes[0].Counts = tree.Nodes[static_cast<size_t>(a)].Counts;
  std::string out;
  AppendPageData(tree, "brindle.log", out);
  // The ratios as the log writes them, digits past a double's kept as text.
  const std::string row =
      "\"a\",-1,\"9007199254740993\",9007199254740991,1,\"9007199254740993\",0,"
      "\"9223372036854775807\",3,1000000000000000,\"9007199254740992\",0,"
      "\"9223372036854775810\",\"1000000000000000\"]}";
  // The row sought is the end of the text, as the module is the last node. A shorter text would
  // make the unsigned difference below wrap, so the test stops here first.
  ASSERT_GE(out.size(), row.size());
  EXPECT_EQ(out.substr(out.size() - row.size()), row);
}

TEST(Page, SelfContained) {
  // Each marker once in the template, in the order the writer fills them,
  // none left in the page.
  size_t last = 0;
  for (const char* marker : {"<!-- brindle-map:styles -->", "<!-- brindle-map:data -->",
                             "<!-- brindle-map:scripts -->"}) {
    EXPECT_EQ(Occurrences(std::string(kPageHtml), marker), 1u) << marker;
    // A marker that is missing gives npos, which passes this check; the count above is what
    // catches it.
    EXPECT_GT(kPageHtml.find(marker), last) << marker;
    last = kPageHtml.find(marker);
  }
  std::string page;
  // The name tries to close the data's script element and open one of its own.
  WritePage(TwoModules("</script><script>alert(1)</script>"), "brindle.log", page);
  for (const char* marker : {"brindle-map:styles", "brindle-map:data", "brindle-map:scripts"}) {
    EXPECT_EQ(Occurrences(page, marker), 0u) << marker;
  }
  // Only the page's own elements end: a name cannot close one.
  EXPECT_EQ(Occurrences(page, "</script"), 2u);
  EXPECT_EQ(Occurrences(page, "</style"), 1u);
  // Inside a script element this opener can change where a browser sees the element end, so none
  // may come from the template, the scripts or the data.
  EXPECT_EQ(Occurrences(page, "<!--"), 0u);
  // Nothing is loaded from anywhere.
  for (const char* reference : {"src=", "url(", "@import", "http:", "https:", "//cdn"}) {
    EXPECT_EQ(Occurrences(page, reference), 0u) << reference;
  }
  EXPECT_EQ(Occurrences(page, "href="), 1u);  // the empty icon, a data: address
  // With the count of one above, this proves that the only link is the empty icon.
  EXPECT_NE(page.find("<link rel=\"icon\" href=\"data:,\">"), std::string::npos);
}

}  // namespace
}  // namespace brindle::map
