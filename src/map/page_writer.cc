#include "map/page_writer.h"

#include <vector>

#include "map/json_text.h"
#include "map/page_assets.h"
#include "metrics/ratio.h"
#include "metrics/report_format.h"

namespace brindle::map {

using report::Node;
using report::NodeKind;
using report::Tree;
namespace {

// A ratio as the log writes it, as a JSON number with no trailing zeros.
void AppendRatio(std::string& out, int64_t numerator, int64_t denominator) {
  std::string text = FormatRatio(numerator, denominator);
  const size_t start = text.find_first_not_of(' ');
  if (text.compare(start, std::string::npos, "Nan") == 0) {
    out += "null";
    return;
  }
  size_t end = text.size();
  while (text[end - 1] == '0') --end;
  if (text[end - 1] == '.') --end;
  out.append(text, start, end - start);
}

void AppendNode(std::string& out, const Node& node) {
  AppendJsonString(out, node.Name);
  out += ',';
  AppendJsonNumber(out,
                   node.Kind == NodeKind::Module ? -1 : static_cast<int64_t>(node.Children.size()));
  out += ',';
  AppendJsonNumber(out, node.Members);
  for (const CounterColumn& column : kCounterColumns) {
    out += ',';
    AppendJsonNumber(out, node.Counts.*column.Field);
  }
  for (const RatioColumn& column : kRatioColumns) {
    out += ',';
    AppendRatio(out, node.Counts.*column.Numerator, node.Counts.*column.Denominator);
  }
}

// Replaces the template's marker line `marker` by `before`, `content`, `after`.
void Substitute(std::string& page, std::string_view marker, std::string_view before,
                std::string_view content, std::string_view after) {
  const size_t at = page.find(marker);
  if (at == std::string::npos) return;
  std::string text;
  text.reserve(before.size() + content.size() + after.size());
  text.append(before).append(content).append(after);
  page.replace(at, marker.size(), text);
}

}  // namespace

void AppendPageData(const Tree& tree, std::string_view source, std::string& out,
                    std::string_view base) {
  out += "{\"root\":";
  AppendJsonString(out, tree.RootPath);
  out += ",\"separator\":";
  AppendJsonString(out, std::string(1, tree.Separator));
  out += ",\"scanned\":";
  AppendJsonNumber(out, tree.DirectoriesScanned);
  out += ",\"source\":";
  AppendJsonString(out, source);
  out += ",\"nodes\":[";
  // Depth first without recursion: a tree may be thousands of levels deep.
  std::vector<int32_t> stack{0};
  bool first = true;
  while (!stack.empty()) {
    const Node& node = tree.Nodes[static_cast<size_t>(stack.back())];
    stack.pop_back();
    if (!first) out += ",\n";
    first = false;
    AppendNode(out, node);
    stack.insert(stack.end(), node.Children.rbegin(), node.Children.rend());
  }
  out += ']';
  if (!base.empty()) {
    out += ",\"base\":";
    out += base;
  }
  out += '}';
}

void WritePage(const Tree& tree, std::string_view source, std::string& out, std::string_view base) {
  std::string page(kPageHtml);
  std::string data;
  AppendPageData(tree, source, data, base);
  std::string scripts(kLayoutJs);
  scripts += '\n';
  scripts += kPageJs;
  // The markers are in the template the build embeds; the unit test checks
  // that each is there once.
  Substitute(page, "<!-- brindle-map:styles -->", "<style>\n", kPageCss, "</style>");
  Substitute(page, "<!-- brindle-map:data -->",
             "<script id=\"brindle-data\" type=\"application/json\">", data, "</script>");
  Substitute(page, "<!-- brindle-map:scripts -->", "<script>\n", scripts, "</script>");
  out += page;
}

}  // namespace brindle::map
