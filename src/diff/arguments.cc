#include "diff/arguments.h"

#include <cstdint>

#include "metrics/report_format.h"
#include "report/printable.h"

namespace brindle::diff {
namespace {

bool SameLetters(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return i == a.size() && !b[i];
}

// A column by its label in the report (Total, Code, ...) or its JSON name,
// in any case.
bool ParseColumn(const std::string& text, int& column) {
  for (int c = 0; c < static_cast<int>(kCounterCount); ++c) {
    if (SameLetters(text, kCounterColumns[c].Label) ||
        SameLetters(text, kCounterColumns[c].JsonName)) {
      column = c;
      return true;
    }
  }
  return false;
}

bool ParseCount(const std::string& text, size_t& value) {
  if (text.empty() || text.size() > 9) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<size_t>(c - '0');
  }
  return true;
}

// "Total, Code, ... or CodeChar": the report's own column labels.
std::string ColumnList() {
  std::string list;
  for (size_t c = 0; c < kCounterCount; ++c) {
    if (c > 0) list += c + 1 == kCounterCount ? " or " : ", ";
    list += kCounterColumns[c].Label;
  }
  return list;
}

}  // namespace

std::string Usage() {
  return std::string(
             "Usage: brindle-diff [--json] [--all] [--by COLUMN] [--top N] OLD NEW\n"
             "Compares two reports brindle wrote (each its log or its console output;\n"
             "- for standard input, for one of them) and shows what changed: the root's\n"
             "totals, the largest changes, and a table per directory of the modules\n"
             "that were added, removed or changed.\n"
             "\n"
             "  --by COLUMN  rank the largest changes by COLUMN (default ") +
         kCounterColumns[0].Label + "):\n               " + ColumnList() +
         "\n"
         "  --top N      show N largest changes (default 20; 0 leaves them out)\n"
         "  --all        list unchanged modules and directories too\n"
         "  --json       the union of the two trees as JSON instead\n"
         "  --help       this text\n"
         "  --version    the version\n"
         "\n"
         "Exit status: 0 when the reports hold the same counts, 1 when they differ,\n"
         "2 on trouble.\n";
}

bool ParseArguments(const std::vector<std::string>& args, Arguments& out, std::string& error) {
  std::vector<std::string> reports;
  bool optionsEnd = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    std::string value;
    const auto takeValue = [&](const char* name) {
      const std::string prefix = std::string(name) + "=";
      if (a.compare(0, prefix.size(), prefix) == 0) {
        value = a.substr(prefix.size());
        return true;
      }
      if (a != name) return false;
      if (i + 1 == args.size()) {
        error = "option " + report::Printable(a) + " needs a value";
        return true;
      }
      value = args[++i];
      return true;
    };
    if (!optionsEnd && a == "--") {
      optionsEnd = true;
    } else if (!optionsEnd && a == "--json") {
      out.Json = true;
    } else if (!optionsEnd && a == "--all") {
      out.All = true;
    } else if (!optionsEnd && (a == "--help" || a == "-h")) {
      out.Help = true;
    } else if (!optionsEnd && a == "--version") {
      out.Version = true;
    } else if (!optionsEnd && takeValue("--by")) {
      if (!error.empty()) return false;
      if (!ParseColumn(value, out.By)) {
        error = "--by takes a column: " + ColumnList() + ", not '" + report::Printable(value) + "'";
        return false;
      }
    } else if (!optionsEnd && takeValue("--top")) {
      if (!error.empty()) return false;
      if (!ParseCount(value, out.Largest)) {
        error = "--top takes a number of rows, not '" + report::Printable(value) + "'";
        return false;
      }
    } else if (!optionsEnd && a.size() > 1 && a[0] == '-') {
      error = "unknown option " + report::Printable(a);
      return false;
    } else {
      reports.push_back(a);
    }
  }
  if (out.Help || out.Version) return true;
  if (reports.size() != 2) {
    error = reports.size() < 2 ? "two reports are needed, OLD and NEW"
                               : "two reports at a time, not " + std::to_string(reports.size());
    return false;
  }
  if (reports[0] == "-" && reports[1] == "-") {
    error = "only one of the reports can be standard input";
    return false;
  }
  out.Before = reports[0];
  out.After = reports[1];
  return true;
}

}  // namespace brindle::diff
