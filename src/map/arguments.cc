#include "map/arguments.h"

#include "companion/command_line.h"
#include "companion/messages.h"

namespace brindle::map {
namespace {

using companion::Outside;

enum : size_t { kOutput, kJson, kBase };

const std::vector<companion::Option>& Options() {
  static const std::vector<companion::Option> options = {
      {"--output", "-o", "-o FILE", "a file name", "write to FILE (- for standard output)"},
      {"--json", nullptr, "--json", nullptr,
       "the tree as JSON, to standard output unless -o says otherwise"},
      {"--base", nullptr, "--base OLD", "the old report",
       "colour the map by the change from the report OLD"},
  };
  return options;
}

}  // namespace

std::string Usage() {
  return "Usage: brindle-map [--json] [--base OLD] [-o FILE] [REPORT]\n"
         "Draws the report brindle wrote (REPORT: its log or its console output;\n"
         "default brindle.log, - for standard input) as a map of the tree in one\n"
         "HTML page (default brindle.html), or writes the tree as JSON.\n"
         "\n" +
         companion::OptionLines(Options(), 11);
}

bool ParseArguments(const std::vector<std::string>& args, Arguments& out, std::string& error) {
  bool haveReport = false;
  companion::Requests requests;
  const auto option = [&](size_t which, const std::string& value, std::string&) {
    switch (which) {
      case kOutput:
        out.Output = value;
        break;
      case kJson:
        out.Json = true;
        break;
      default:
        out.Base = value;
        break;
    }
    return true;
  };
  const auto operand = [&](const std::string& report, std::string& why) {
    if (haveReport) {
      why = "one report at a time: " + Outside(out.Report) + " and " + Outside(report);
      return false;
    }
    out.Report = report;
    haveReport = true;
    return true;
  };
  if (!companion::ParseCommandLine(args, Options(), option, operand, requests, error)) return false;
  out.Help = requests.Help;
  out.Version = requests.Version;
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
