/*
 * Builds a small union tree, writes it with WriteJson and compares the result with the full
 * expected text. Side() supplies the counters of both sides, so the test itself spells out
 * structure, statuses, names and escaping.
 */
#include "diff/json_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "support/diff_trees.h"

namespace brindle::diff {
namespace {

using change::BuildUnion;
using change::UnionTree;

using test::Lines;
using test::MakeTree;

// The counters of Lines(n) as the JSON names them.
std::string Side(int n) {
  // The fields stand in the order of the columns, since the comparison is of text: Side(2) starts
  // with 18 total lines, 10 code lines and 6 comment lines.
  return "{\"total_lines\":" + std::to_string(9 * n) + ",\"code_lines\":" + std::to_string(5 * n) +
         ",\"comment_lines\":" + std::to_string(3 * n) + ",\"blank_lines\":" + std::to_string(n) +
         ",\"terminators\":" + std::to_string(4 * n) +
         ",\"total_chars\":" + std::to_string(60 * n) +
         ",\"code_chars\":" + std::to_string(30 * n) + "}";
}

TEST(Json, TheUnionTree) {
  // a grows from 1 to 3, old/x goes and two modules of one unit each come under new, so the root
  // holds 1 + 2 = 3 before and 3 + 1 + 1 = 5 after. The path new/ is a module with an empty name,
  // distinct from the directory new. The quotes and backslashes need JSON escapes.
  const UnionTree tree =
      BuildUnion(MakeTree({{"a", Lines(1)}, {"old/x", Lines(2)}}, "C:\\src\\v1"),
                 MakeTree({{"a", Lines(3)}, {"new/\"q\"", Lines(1)}, {"new/", Lines(1)}}, "./v2"));
  std::string out;
  WriteJson(tree, out);
  EXPECT_EQ(out,
            "{\"format\":\"brindle-diff\",\"version\":1,\"old_root\":\"C:\\\\src\\\\v1\","
            "\"new_root\":\"./v2\",\"tree\":"
            "{\"name\":\"./v2\",\"path\":\"\",\"kind\":\"directory\",\"status\":\"changed\","
            "\"before\":" +
                Side(3) + ",\"after\":" + Side(5) +
                ",\"children\":["
                "{\"name\":\"a\",\"path\":\"a\",\"kind\":\"module\",\"status\":\"changed\","
                "\"before\":" +
                Side(1) + ",\"after\":" + Side(3) +
                "},"
                "{\"name\":\"old\",\"path\":\"old\",\"kind\":\"directory\",\"status\":\"removed\","
                "\"before\":" +
                Side(2) +
                ",\"after\":null,\"children\":["
                "{\"name\":\"x\",\"path\":\"old/x\",\"kind\":\"module\",\"status\":\"removed\","
                "\"before\":" +
                Side(2) +
                ",\"after\":null}]},"
                "{\"name\":\"new\",\"path\":\"new\",\"kind\":\"directory\",\"status\":\"added\","
                "\"before\":null,\"after\":" +
                Side(2) +
                ",\"children\":["
                "{\"name\":\"\\\"q\\\"\",\"path\":\"new/\\\"q\\\"\",\"kind\":\"module\","
                "\"status\":\"added\",\"before\":null,\"after\":" +
                Side(1) +
                "},"
                "{\"name\":\"\",\"path\":\"new/\",\"kind\":\"module\",\"status\":\"added\","
                "\"before\":null,\"after\":" +
                Side(1) + "}]}]}}\n");
}

}  // namespace
}  // namespace brindle::diff
