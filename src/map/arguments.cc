/*
 * Turns the command line of brindle-map into an Arguments. One table of options feeds both the
 * help text and the shared parser, which calls back for each option and operand it meets. The
 * callbacks check a value by itself and store it; rules between options wait until the whole line
 * has been read, and the default output is chosen last.
 */
#include "map/arguments.h"

#include "companion/command_line.h"
#include "companion/messages.h"

namespace brindle::map {
namespace {

using companion::Outside;

// The place of each option's row in Options(), which the parser hands back as `which`. The two
// orders must match. A new option needs a row, a value here and a case of its own, or the switch
// takes it for --base.
enum : size_t { kOutput, kJson, kText, kDepth, kSort, kBase };

const std::vector<companion::Option>& Options() {
  static const std::vector<companion::Option> options = {
      {"--output", "-o", "-o FILE", "a file name", "write to FILE (- for standard output)"},
      {"--json", nullptr, "--json", nullptr,
       "the tree as JSON, to standard output unless -o says otherwise"},
      {"--text", nullptr, "--text", nullptr,
       "the directories as a table of text, to standard output unless\n-o says otherwise"},
      {"--depth", nullptr, "--depth N", "a number of levels",
       "with --text, N levels of directories (default 2)"},
      {"--sort", nullptr, "--sort COLUMN", "a column",
       "with --text, each level by COLUMN, largest first: a column's\nlabel (" +
           companion::ColumnList(", ") + ")\nor its JSON name (total_lines, code_lines, ...)"},
      {"--base", nullptr, "--base OLD", "the old report",
       "colour the map by the change from the report OLD"},
  };
  return options;
}

}  // namespace

std::string Usage() {
  return "Usage: brindle-map [--json | --text [--depth N] [--sort COLUMN]] [--base OLD]\n"
         "                   [-o FILE] [REPORT]\n"
         "Draws the report brindle wrote (REPORT: its log or its console output;\n"
         "default brindle.log, - for standard input) as a map of the tree in one\n"
         "HTML page (default brindle.html), or writes the tree as JSON, or its\n"
         "directories as a table.\n"
         "\n" +
         companion::OptionLines(Options(), 15);
}

// Fields that no option names keep what `out` came with, so pass a fresh Arguments. After a
// refusal `out` may be partly filled.
bool ParseArguments(const std::vector<std::string>& args, Arguments& out, std::string& error) {
  bool haveReport = false;
  companion::Requests requests;
  // Kept apart from the values, since "--depth 2" leaves out.Depth just as its default does and
  // would otherwise pass without --text.
  bool depthOrSort = false;
  const auto option = [&](size_t which, const std::string& value, std::string& why) {
    switch (which) {
      // An empty name (an unset variable in a script) would otherwise stand
      // for the default page, or for no base at all.
      case kOutput:
        if (value.empty()) {
          why = "-o needs a file name";
          return false;
        }
        out.Output = value;
        break;
      case kJson:
        out.Json = true;
        break;
      case kText:
        out.Text = true;
        break;
      case kDepth:
        depthOrSort = true;
        if (!companion::ParseCount(value, out.Depth)) {
          why = "--depth takes a number of levels, not '" + Outside(value) + "'";
          return false;
        }
        break;
      case kSort:
        depthOrSort = true;
        if (!companion::ParseColumn(value, out.Sort)) {
          why = "--sort takes a column: " + companion::ColumnList() + ", not '" + Outside(value) +
                "'";
          return false;
        }
        break;
      default:
        if (value.empty()) {
          why = "--base needs the old report";
          return false;
        }
        out.Base = value;
        break;
    }
    return true;
  };
  // `haveReport` is needed because Report starts out as the default name, so its being filled does
  // not show that a report was given.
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
  // Checked after the parse, so "--depth=12 --text" is as good as the other order. When several
  // rules are broken, the first one here gives the message.
  if (out.Json && out.Text) {
    error = "--json and --text are two ways to write the tree; take one";
    return false;
  }
  if (out.Text && !out.Base.empty()) {
    error = "--base draws the page; --text writes the report alone";
    return false;
  }
  if (depthOrSort && !out.Text) {
    error = "--depth and --sort go with --text";
    return false;
  }
  if (out.Json && !out.Base.empty()) {
    error = "--base draws the page; brindle-diff --json writes the change as JSON";
    return false;
  }
  // Two readers cannot share one stream. "--base=-" alone passes, as the report is then still
  // brindle.log.
  if (out.Base == "-" && out.Report == "-") {
    error = "only one of the reports can be standard input";
    return false;
  }
  // Empty here means that -o was not given, since the callback refuses an empty name.
  if (out.Output.empty()) out.Output = out.Json || out.Text ? "-" : "brindle.html";
  return true;
}

}  // namespace brindle::map
