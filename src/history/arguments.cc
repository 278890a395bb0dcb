/*
 * Turns the words of the command line into an Arguments, and builds the help from the same option
 * table that drives the parsing. The shared parser calls back for each option and operand, and the
 * callbacks store values as they are met. Rules that depend on several words, such as formats that
 * exclude each other, options report does not take and the default output, wait until the parse is
 * over, because the mode may come after the options.
 */
#include "history/arguments.h"

#include "companion/command_line.h"
#include "history/repository.h"

namespace brindle::history {
namespace {

// Indexes into the table of Options(): the two must keep the same order, or an option would set
// another one's field.
enum : size_t { kDir, kOutput, kThreads, kJson, kCsv, kPage, kFirstParent, kSkipMissing };

// Built once, on the first call. The fourth text of an entry completes the parser's message when
// the value is missing ("option -C needs a directory"); it is null for options that take no value.
const std::vector<companion::Option>& Options() {
  static const std::vector<companion::Option> options = {
      {"-C", nullptr, "-C DIR", "a directory",
       "the repository DIR is in (a work tree, a bare repository or a\n"
       "linked worktree) instead of the working directory's"},
      {"--output", "-o", "-o FILE", "a file name",
       "write FILE (- for standard output); report writes the log's\n"
       "form then, with the four ratio columns"},
      {"--threads", "-j", "-j N", "a value",
       "count blobs in N processes, and read trees with N threads\n"
       "up to 3 (default: one per core, up to 8 for report)"},
      {"--json", nullptr, "--json", nullptr,
       "the history as JSON, to standard output unless -o says\n"
       "otherwise"},
      {"--csv", nullptr, "--csv", nullptr,
       "the root and each top-level directory, a row per commit, to\n"
       "standard output unless -o says otherwise"},
      {"--page", nullptr, "--page", nullptr,
       "the history as one HTML page (the default): a directory's\n"
       "chart over the commits beside the map of a commit, to\n"
       "brindle-history.html unless -o says otherwise"},
      {"--first-parent", nullptr, "--first-parent", nullptr,
       "follow only the first parent of merges"},
      {"--skip-missing", nullptr, "--skip-missing", nullptr,
       "count the commits whose objects are all there, and mark\n"
       "the others, instead of stopping at a missing object"},
  };
  return options;
}

// 0 is refused although Arguments::Threads may hold it: there it means that no -j was given.
bool ParseThreads(const std::string& text, size_t& threads) {
  return companion::ParseCount(text, threads) && threads >= 1 && threads <= 1024;
}

}  // namespace

std::string Usage() {
  return "Usage: brindle-history [-C DIR] [--json | --csv | --page] [--first-parent]\n"
         "                       [--skip-missing] [-j N] [-o FILE] [REV-RANGE...]\n"
         "       brindle-history [-C DIR] report [-j N] [-o FILE] [REV]\n"
         "Counts C and C++ sources by brindle's rules, read from a git repository's\n"
         "objects: no checkout, no files written but the output.\n"
         "\n"
         "  report [REV]    the report brindle /S writes to the console in a checkout\n"
         "                  of REV (default HEAD), byte for byte\n"
         "  REV-RANGE...    the history: the counters of every commit of the range\n"
         "                  (default: every commit reachable from HEAD; A..B, ^A B)\n"
         "\n" +
         companion::OptionLines(Options(), 16) +
         "\n"
         "Exit status: 0 when the output is complete, 2 on trouble (one line on\n"
         "standard error, nothing written); report exits 1 where brindle in the\n"
         "checkout would end with its failure report.\n";
}

bool ParseArguments(const std::vector<std::string>& args, Arguments& out, std::string& error) {
  std::vector<std::string> historyOnly;
  bool operandSeen = false;
  companion::Requests requests;
  // Called with an option's index in Options(); false refuses the command line with the reason in
  // `why`. An empty value, as in -C "", arrives here and is refused, while a -C with nothing after
  // it is refused by the parser itself.
  const auto option = [&](size_t which, const std::string& value, std::string& why) {
    switch (which) {
      case kDir:
        out.Dir = value;
        if (!value.empty()) return true;
        why = "-C needs a directory";
        return false;
      case kOutput:
        out.Output = value;
        if (!value.empty()) return true;
        why = "-o needs a file name";
        return false;
      case kThreads:
        if (ParseThreads(value, out.Threads)) return true;
        why = "-j takes a number of threads from 1 to 1024, not " + Quoted(value);
        return false;
      // The options without a value. The conditional chain picks the flag to set, and an index it
      // does not name ends at SkipMissing, so a new option needs a branch of its own.
      default:
        (which == kJson          ? out.Json
         : which == kCsv         ? out.Csv
         : which == kPage        ? out.Page
         : which == kFirstParent ? out.FirstParent
                                 : out.SkipMissing) = true;
        // Only noted here, since "--json report" gives the option before the mode is known.
        historyOnly.push_back(Options()[which].Name);
        return true;
    }
  };
  const auto operand = [&](const std::string& word, std::string&) {
    // The mode is the first word, as git's commands are.
    if (!operandSeen && word == "report") {
      out.mode = Arguments::Mode::Report;
    } else {
      out.Revisions.push_back(word);
    }
    // Options do not set this, so "-C ../repo report" still selects the mode, while "main report"
    // is two revisions.
    operandSeen = true;
    return true;
  };
  if (!companion::ParseCommandLine(args, Options(), option, operand, requests, error)) return false;
  out.Help = requests.Help;
  out.Version = requests.Version;
  // Help and version come before the checks below: "--help --json --csv" is answered, not refused.
  if (out.Help || out.Version) return true;
  // Counts the formats asked for, not the words: "--json --json" sums to 1 and passes.
  if (int{out.Json} + int{out.Csv} + int{out.Page} > 1) {
    error = "--json, --csv and --page exclude each other";
    return false;
  }
  if (out.mode == Arguments::Mode::History) {
    // The page unless another form is asked for, and as brindle-map's page,
    // to a file in the working directory unless -o says otherwise.
    out.Page = !out.Json && !out.Csv;
    // Empty means that -o was not given, as the option callback refuses an empty name.
    if (out.Output.empty()) out.Output = out.Page ? "brindle-history.html" : "-";
  } else {
    // The first such option on the command line is the one named in the message.
    if (!historyOnly.empty()) {
      error = historyOnly.front() + " is an option of the history, not of report";
      return false;
    }
    // No revision at all is accepted and leaves the list empty.
    if (out.Revisions.size() > 1) {
      error = "report takes one revision, not " + std::to_string(out.Revisions.size());
      return false;
    }
  }
  return true;
}

}  // namespace brindle::history
