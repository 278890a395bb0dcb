#include "history/page_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brindle::history {
namespace {

CommitInfo Commit(char digit, const std::vector<char>& parents, std::string subject) {
  CommitInfo commit;
  const auto id = [](char d) {
    git_oid oid;
    const std::string hex(GIT_OID_HEXSZ, d);
    EXPECT_EQ(git_oid_fromstr(&oid, hex.c_str()), 0);
    return oid;
  };
  commit.Id = id(digit);
  for (char p : parents) commit.Parents.push_back(id(p));
  commit.AuthorTime = 1000 + digit;
  commit.CommitterTime = 2000 + digit;
  commit.Subject = std::move(subject);
  return commit;
}

// The part of `text` from `from` up to, not including, `to`.
std::string Between(const std::string& text, const std::string& from, const std::string& to) {
  const size_t start = text.find(from);
  if (start == std::string::npos) return "(no " + from + ")";
  const size_t end = text.find(to, start + from.size());
  return text.substr(start + from.size(), end - start - from.size());
}

TEST(HistoryPage, CommitsAsThePageReadsThem) {
  // Parents by their place, -1 for one outside the range; a subject that
  // would close the script element stays inside it as text.
  const std::vector<CommitInfo> commits = {Commit('1', {'9'}, "start"),
                                           Commit('2', {'1', '9'}, "</script><b>x</b>")};
  std::vector<CommitMark> marks(2);
  marks[1].MissingPaths = {"lib/big.c"};
  SeriesTree series;
  series.Finish();
  std::string page;
  AppendHistoryPage(page, "repo", commits, marks, series);
  EXPECT_EQ(Between(page, "\"parents\":", ",\n"), "[[-1],[0,-1]]");
  EXPECT_EQ(Between(page, "\"time\":", ",\n"), "[2049,2050]");
  EXPECT_EQ(Between(page, "\"subject\":", ",\n"),
            R"(["start","\u003c/script>\u003cb>x\u003c/b>"])");
  EXPECT_EQ(Between(page, "\"missing\":", "}"), R"([[1,"lib/big.c"]])");
  // The root alone, absent throughout: one run of no version.
  EXPECT_EQ(Between(page, "\"nodes\":", ",\n"), R"([".",0])");
  EXPECT_EQ(Between(page, "\"versions\":", ",\n"), "\"AA==\"");
  EXPECT_EQ(Between(page, "\"runs\":", "}"), "\"AQAA\"");
  // Each marker filled once, and only the page's own script elements.
  EXPECT_EQ(page.find("<!-- brindle-history:"), std::string::npos);
  size_t scripts = 0;
  for (size_t at = page.find("</script>"); at != std::string::npos;
       at = page.find("</script>", at + 1))
    ++scripts;
  EXPECT_EQ(scripts, 2u);
}

TEST(HistoryPage, RepositoryTitle) {
  const struct {
    const char* path;
    const char* title;
  } cases[] = {
      {"/home/me/src/project/", "project"},
      {"/home/me/src/project/.git/", "project"},
      {"/srv/git/tool.git", "tool.git"},
      {"relative", "relative"},
      {"/", "/"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RepositoryTitle(std::string_view(c.path)), c.title) << c.path;
}

}  // namespace
}  // namespace brindle::history
