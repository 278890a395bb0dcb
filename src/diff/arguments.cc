/*
 * Turns brindle-diff's command line into an Arguments and writes the text of --help. Both rest on
 * one table, Options(): Usage() prints it, and ParseArguments() hands it to
 * companion::ParseCommandLine with two callbacks, one that stores an option's value and one that
 * collects the reports. The checks on the number of reports and on standard input come after the
 * whole line has been parsed.
 */
#include "diff/arguments.h"

#include <cstdint>

#include "companion/command_line.h"
#include "companion/messages.h"
#include "metrics/report_format.h"

namespace brindle::diff {
namespace {

using companion::ColumnList;
using companion::Outside;

// Positions in Options(): the option callback switches on them, so a new option goes at the same
// place in both lists.
enum : size_t { kBy, kTop, kAll, kJson };

const std::vector<companion::Option>& Options() {
  static const std::vector<companion::Option> options = {
      {"--by", nullptr, "--by COLUMN", "a value",
       std::string("rank the largest changes by COLUMN (default ") + kCounterColumns[0].Label +
           "):\n" + ColumnList()},
      {"--top", nullptr, "--top N", "a value",
       "show N largest changes (default 20; 0 leaves them out)"},
      {"--all", nullptr, "--all", nullptr, "list unchanged modules and directories too"},
      {"--json", nullptr, "--json", nullptr, "the union of the two trees as JSON instead"},
  };
  return options;
}

}  // namespace

std::string Usage() {
  return "Usage: brindle-diff [--json] [--all] [--by COLUMN] [--top N] OLD NEW\n"
         "Compares two reports brindle wrote (each its log or its console output;\n"
         "- for standard input, for one of them) and shows what changed: the root's\n"
         "totals, the largest changes, and a table per directory of the modules\n"
         "that were added, removed or changed.\n"
         "\n" +
         companion::OptionLines(Options(), 13) +
         "\n"
         "Exit status: 0 when the reports hold the same counts, 1 when they differ,\n"
         "2 on trouble.\n";
}

bool ParseArguments(const std::vector<std::string>& args, Arguments& out, std::string& error) {
  std::vector<std::string> reports;
  companion::Requests requests;
  // Stores straight into `out`, so a later failure can leave `out` partly filled. `why` receives
  // the reason, with the user's text passed through Outside().
  const auto option = [&](size_t which, const std::string& value, std::string& why) {
    switch (which) {
      case kBy:
        if (companion::ParseColumn(value, out.By)) return true;
        why = "--by takes a column: " + ColumnList() + ", not '" + Outside(value) + "'";
        return false;
      case kTop:
        if (companion::ParseCount(value, out.Largest)) return true;
        why = "--top takes a number of rows, not '" + Outside(value) + "'";
        return false;
      case kAll:
        out.All = true;
        return true;
      default:
        out.Json = true;
        return true;
    }
  };
  const auto operand = [&](const std::string& report, std::string&) {
    reports.push_back(report);
    return true;
  };
  if (!companion::ParseCommandLine(args, Options(), option, operand, requests, error)) return false;
  out.Help = requests.Help;
  out.Version = requests.Version;
  // Help or version needs no reports, so the count below is skipped and Before and After stay as
  // they were.
  if (out.Help || out.Version) return true;
  if (reports.size() != 2) {
    error = reports.size() < 2 ? "two reports are needed, OLD and NEW"
                               : "two reports at a time, not " + std::to_string(reports.size());
    return false;
  }
  // Standard input can be read through once, so "- -" would leave nothing for the second report.
  if (reports[0] == "-" && reports[1] == "-") {
    error = "only one of the reports can be standard input";
    return false;
  }
  out.Before = reports[0];
  out.After = reports[1];
  return true;
}

}  // namespace brindle::diff
