#include "map/arguments.h"

#include "report/printable.h"

namespace brindle::map {

const char kUsage[] =
    "Usage: brindle-map [--json] [--base OLD] [-o FILE] [REPORT]\n"
    "Draws the report brindle wrote (REPORT: its log or its console output;\n"
    "default brindle.log, - for standard input) as a map of the tree in one\n"
    "HTML page (default brindle.html), or writes the tree as JSON.\n"
    "\n"
    "  -o FILE    write to FILE (- for standard output)\n"
    "  --json     the tree as JSON, to standard output unless -o says otherwise\n"
    "  --base OLD colour the map by the change from the report OLD\n"
    "  --help     this text\n"
    "  --version  the version\n";

bool ParseArguments(const std::vector<std::string>& args, Arguments& out, std::string& error) {
  bool haveReport = false;
  bool optionsEnd = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (!optionsEnd && a == "--") {
      optionsEnd = true;
    } else if (!optionsEnd && (a == "-o" || a == "--output")) {
      if (i + 1 == args.size()) {
        error = "option " + report::Printable(a) + " needs a file name";
        return false;
      }
      out.Output = args[++i];
    } else if (!optionsEnd && a.compare(0, 9, "--output=") == 0) {
      out.Output = a.substr(9);
    } else if (!optionsEnd && a == "--base") {
      if (i + 1 == args.size()) {
        error = "option --base needs the old report";
        return false;
      }
      out.Base = args[++i];
    } else if (!optionsEnd && a.compare(0, 7, "--base=") == 0) {
      out.Base = a.substr(7);
    } else if (!optionsEnd && a == "--json") {
      out.Json = true;
    } else if (!optionsEnd && (a == "--help" || a == "-h")) {
      out.Help = true;
    } else if (!optionsEnd && a == "--version") {
      out.Version = true;
    } else if (!optionsEnd && a.size() > 1 && a[0] == '-') {
      error = "unknown option " + report::Printable(a);
      return false;
    } else if (haveReport) {
      error =
          "one report at a time: " + report::Printable(out.Report) + " and " + report::Printable(a);
      return false;
    } else {
      out.Report = a;
      haveReport = true;
    }
  }
  if (out.Json && !out.Base.empty()) {
    error = "--base draws the page; brindle-diff --json writes the change as JSON";
    return false;
  }
  if (out.Base == "-" && out.Report == "-") {
    error = "only one of the reports can be standard input";
    return false;
  }
  if (out.Output.empty()) out.Output = out.Json ? "-" : "brindle.html";
  return true;
}

}  // namespace brindle::map
