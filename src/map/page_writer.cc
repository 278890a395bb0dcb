#include "map/page_writer.h"

#include <vector>

#include "map/json_text.h"
#include "map/page_assets.h"
#include "metrics/ratio.h"

namespace brindle::map {

using report::Blank;
using report::Code;
using report::CodeChar;
using report::Commt;
using report::Counter;
using report::kColumnLabels;
using report::kCounterCount;
using report::kJsonNames;
using report::Node;
using report::NodeKind;
using report::Termn;
using report::Total;
using report::Tree;

namespace {

// The log's ratio columns: the page's name for each, its label in the log,
// what it means, and the counters it divides.
struct Ratio {
  const char* Name;
  const char* Label;
  const char* About;
  Counter Numerator;
  Counter Denominator;
};
constexpr Ratio kRatios[] = {
    {"comments_per_code", "Cmt/CL", "comment lines per code line", Commt, Code},
    {"blanks_per_line", "Blk/TL", "blank lines per line", Blank, Total},
    {"terminators_per_code", "Trm/CL", "terminators per code line", Termn, Code},
    {"chars_per_code", "Chr/CL", "code characters per code line", CodeChar, Code},
};

// The largest integer a JavaScript number holds exactly, with all below it.
constexpr int64_t kExactInScript = (int64_t{1} << 53) - 1;
// A double holds 15 significant decimal digits without loss.
constexpr size_t kExactDigits = 15;

// A number the script reads: a JSON number while a double holds it exactly,
// otherwise its decimal text as a string, so that the page can show it as
// the report wrote it.
void AppendScriptNumber(std::string& out, int64_t value) {
  const bool exact = value <= kExactInScript && value >= -kExactInScript;
  if (!exact) out += '"';
  AppendJsonNumber(out, value);
  if (!exact) out += '"';
}

// A ratio as the log writes it, as a JSON number with no trailing zeros (a
// string where it has more digits than a double keeps).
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
  size_t digits = 0;
  for (size_t i = start; i < end; ++i) digits += text[i] != '.';
  const bool exact = digits <= kExactDigits;
  if (!exact) out += '"';
  out.append(text, start, end - start);
  if (!exact) out += '"';
}

void AppendField(std::string& out, const char* name, const char* kind, const char* label,
                 const char* about) {
  out += "{\"name\":";
  AppendJsonString(out, name);
  out += ",\"kind\":";
  AppendJsonString(out, kind);
  if (label != nullptr) {
    out += ",\"label\":";
    AppendJsonString(out, label);
  }
  if (about != nullptr) {
    out += ",\"about\":";
    AppendJsonString(out, about);
  }
}

// The list of a node's values, in the order AppendNode writes them.
void AppendFields(std::string& out) {
  out += '[';
  AppendField(out, "name", "name", nullptr, nullptr);
  out += "},";
  AppendField(out, "children", "children", nullptr, "number of children, -1 for a module");
  out += "},";
  AppendField(out, "members", "members", "Members", nullptr);
  out += '}';
  for (int c = 0; c < kCounterCount; ++c) {
    out += ',';
    AppendField(out, kJsonNames[c], "counter", kColumnLabels[c], nullptr);
    out += '}';
  }
  for (const Ratio& ratio : kRatios) {
    out += ',';
    AppendField(out, ratio.Name, "ratio", ratio.Label, ratio.About);
    out += ",\"numerator\":";
    AppendJsonString(out, kJsonNames[ratio.Numerator]);
    out += ",\"denominator\":";
    AppendJsonString(out, kJsonNames[ratio.Denominator]);
    out += '}';
  }
  out += ']';
}

void AppendNode(std::string& out, const Node& node) {
  AppendJsonString(out, node.Name);
  out += ',';
  AppendJsonNumber(out,
                   node.Kind == NodeKind::Module ? -1 : static_cast<int64_t>(node.Children.size()));
  out += ',';
  AppendScriptNumber(out, node.Members);
  for (int64_t count : node.Counts) {
    out += ',';
    AppendScriptNumber(out, count);
  }
  for (const Ratio& ratio : kRatios) {
    out += ',';
    AppendRatio(out, node.Counts[ratio.Numerator], node.Counts[ratio.Denominator]);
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

void AppendPageData(const Tree& tree, std::string_view source, std::string& out) {
  out += "{\"root\":";
  AppendJsonString(out, tree.RootPath);
  out += ",\"separator\":";
  AppendJsonString(out, std::string(1, tree.Separator));
  out += ",\"scanned\":";
  AppendScriptNumber(out, tree.DirectoriesScanned);
  out += ",\"source\":";
  AppendJsonString(out, source);
  out += ",\"fields\":";
  AppendFields(out);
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
  out += "]}";
}

void WritePage(const Tree& tree, std::string_view source, std::string& out) {
  std::string page(kPageHtml);
  std::string data;
  AppendPageData(tree, source, data);
  std::string scripts;
  for (std::string_view script : {kLayoutJs, kTreeModelJs, kPageJs}) {
    scripts += script;
    scripts += '\n';
  }
  // The markers are in the template the build embeds; the unit test checks
  // that each is there once.
  Substitute(page, "<!-- brindle-map:styles -->", "<style>\n", kPageCss, "</style>");
  Substitute(page, "<!-- brindle-map:data -->",
             "<script id=\"brindle-data\" type=\"application/json\">", data, "</script>");
  Substitute(page, "<!-- brindle-map:scripts -->", "<script>\n", scripts, "</script>");
  out += page;
}

}  // namespace brindle::map
