// The libFuzzer target over brindle-map's report reader: any bytes give
// either a refusal that names a line and says why, or a tree in which every
// directory adds up to its children, which the writers then write; read in
// small blocks, they give the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "map/json_writer.h"
#include "map/page_writer.h"
#include "report/report_reader.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace brindle::map;
  using namespace brindle::report;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Tree tree;
  ReadError error;
  const bool read = ReadReport(text, '/', tree, error);
  // Handed over a few bytes at a time, as a pipe may: the same tree or the
  // same refusal, but for binary data, refused by whichever comes first.
  if (text.find('\0') == std::string_view::npos) {
    TextSource source(text, 7);
    Tree again;
    ReadError problem;
    Check(ReadReport(source, '/', again, problem) == read);
    Check(problem.Line == error.Line && problem.Column == error.Column &&
          problem.Message == error.Message);
    Check(again.Nodes.size() == tree.Nodes.size() && again.Root().Counts == tree.Root().Counts);
  }
  if (!read) {
    Check(error.Line >= 1 && !error.Message.empty());
    return 0;
  }
  for (const Node& node : tree.Nodes) {
    if (node.Kind == NodeKind::Module) {
      Check(node.Children.empty() && node.Members >= 1);
      continue;
    }
    brindle::Counters sum;
    int64_t members = 0;
    for (int32_t child : node.Children) {
      const Node& c = tree.Nodes[static_cast<size_t>(child)];
      members += c.Members;
      sum += c.Counts;
    }
    Check(members == node.Members && sum == node.Counts);
  }
  std::string out;
  WriteJson(tree, out);
  AppendPageData(tree, "fuzz", out);
  return 0;
}
