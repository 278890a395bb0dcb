#include "map/page_writer.h"

#include "map/page_assets.h"
#include "map/page_base.h"
#include "metrics/ratio.h"
#include "metrics/report_format.h"
#include "report/depth_first.h"
#include "report/json_text.h"
#include "report/page_template.h"

namespace brindle::map {

using report::AppendJsonNumber;
using report::AppendJsonString;
using report::AppendScriptNumber;
using report::Node;
using report::NodeKind;
using report::Tree;

namespace {

// A double holds 15 significant decimal digits without loss.
constexpr size_t kExactDigits = 15;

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

// The JSON name of the counter column of `field`.
const char* JsonNameOf(int64_t Counters::*field) {
  for (const CounterColumn& column : kCounterColumns) {
    if (column.Field == field) return column.JsonName;
  }
  return "";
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
  for (const CounterColumn& column : kCounterColumns) {
    out += ',';
    AppendField(out, column.JsonName, "counter", column.Label, nullptr);
    out += '}';
  }
  for (const RatioColumn& column : kRatioColumns) {
    out += ',';
    AppendField(out, column.JsonName, "ratio", column.Label, column.About);
    out += ",\"numerator\":";
    AppendJsonString(out, JsonNameOf(column.Numerator));
    out += ",\"denominator\":";
    AppendJsonString(out, JsonNameOf(column.Denominator));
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
  for (const CounterColumn& column : kCounterColumns) {
    out += ',';
    AppendScriptNumber(out, node.Counts.*column.Field);
  }
  for (const RatioColumn& column : kRatioColumns) {
    out += ',';
    AppendRatio(out, node.Counts.*column.Numerator, node.Counts.*column.Denominator);
  }
}

}  // namespace

void AppendPageData(const Tree& tree, std::string_view source, std::string& out,
                    const PageBase& base, std::string_view home) {
  out += "{\"root\":";
  AppendJsonString(out, tree.RootPath);
  out += ",\"separator\":";
  AppendJsonString(out, std::string(1, tree.Separator));
  out += ",\"scanned\":";
  AppendScriptNumber(out, tree.DirectoriesScanned);
  out += ",\"source\":";
  AppendJsonString(out, source);
  if (!home.empty()) {
    out += ",\"home\":";
    AppendJsonString(out, home);
  }
  out += ",\"fields\":";
  AppendFields(out);
  out += ",\"nodes\":[";
  bool first = true;
  report::VisitDepthFirst(
      tree.Nodes, "", tree.Separator,
      [&](int32_t index, const std::string&) {
        if (!first) out += ",\n";
        first = false;
        AppendNode(out, tree.Nodes[static_cast<size_t>(index)]);
        return true;
      },
      [](int32_t) {});
  out += ']';
  if (base.Union != nullptr) {
    out += ",\"base\":";
    AppendPageBase(*base.Union, tree, base.Source, out);
  }
  out += '}';
}

void WritePage(const Tree& tree, std::string_view source, std::string& out, const PageBase& base,
               std::string_view home) {
  // The page is built once, in `out`, the template's pieces and what goes
  // in place of its markers appended in turn: the data of a large tree is
  // most of the page and is never copied. The room reserved is more than
  // the data needs; what is not written costs no memory.
  size_t room = kPageHtml.size() + kPageCss.size() + 4096;
  for (size_t k = 0; k < kPageScriptCount; ++k) room += kPageScripts[k]->size() + 1;
  for (const Node& node : tree.Nodes) room += node.Name.size() * 6 + 256;
  // The change data: a node's counters on the old side, and a removed
  // node's path from the directory it hangs on.
  if (base.Union != nullptr) {
    for (const change::DiffNode& node : base.Union->Nodes) room += node.Name.size() * 6 + 160;
  }
  out.reserve(out.size() + room);
  // The unit test checks that each marker is there once, in this order.
  report::PageTemplate page(kPageHtml, out);
  if (page.UpTo("<!-- brindle-map:styles -->"))
    out.append("<style>\n").append(kPageCss).append("</style>");
  if (page.UpTo("<!-- brindle-map:data -->")) {
    out += "<script id=\"brindle-data\" type=\"application/json\">";
    AppendPageData(tree, source, out, base, home);
    out += "</script>";
  }
  if (page.UpTo("<!-- brindle-map:scripts -->")) {
    out += "<script>\n";
    for (size_t k = 0; k < kPageScriptCount; ++k) out.append(*kPageScripts[k]).append("\n");
    out += "</script>";
  }
  page.Finish();
}

}  // namespace brindle::map
