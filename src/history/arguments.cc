#include "history/arguments.h"

namespace brindle::history {

std::string Usage() {
  return "Usage: brindle-history [-C DIR] [--json | --csv | --page] [--first-parent]\n"
         "                       [--skip-missing] [-o FILE] [REV-RANGE...]\n"
         "       brindle-history [-C DIR] report [-o FILE] [REV]\n"
         "Counts C and C++ sources by brindle's rules, read from a git repository's\n"
         "objects: no checkout, no files written but the output.\n"
         "\n"
         "  report [REV]    the report brindle /S writes to the console in a checkout\n"
         "                  of REV (default HEAD), byte for byte\n"
         "  REV-RANGE...    the history: the counters of every commit of the range\n"
         "                  (default: every commit reachable from HEAD; A..B, ^A B)\n"
         "\n"
         "  -C DIR          the repository DIR is in (a work tree, a bare repository or\n"
         "                  a linked worktree) instead of the working directory's\n"
         "  -o FILE         write FILE instead of standard output; report writes the\n"
         "                  log's form then, with the four ratio columns\n"
         "  --json          the history as JSON (the default)\n"
         "  --csv           the root and each top-level directory, a row per commit\n"
         "  --page          the history as one HTML page: a directory's chart over the\n"
         "                  commits beside the map of a commit (also for -o FILE.html)\n"
         "  --first-parent  follow only the first parent of merges\n"
         "  --skip-missing  count the commits whose objects are all there, and mark\n"
         "                  the others, instead of stopping at a missing object\n"
         "  --help          this text\n"
         "  --version       the version\n"
         "\n"
         "Exit status: 0 when the output is complete, 2 on trouble (one line on\n"
         "standard error, nothing written); report exits 1 where brindle in the\n"
         "checkout would end with its failure report.\n";
}

bool ParseArguments(const std::vector<std::string>& args, Arguments& out, std::string& error) {
  bool optionsEnd = false;
  bool positionalSeen = false;
  std::vector<std::string> historyOnly;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    std::string value;
    const auto takeValue = [&](const char* name, const char* longName) {
      if (longName) {
        const std::string prefix = std::string(longName) + "=";
        if (a.compare(0, prefix.size(), prefix) == 0) {
          value = a.substr(prefix.size());
          return true;
        }
      }
      if (a != name && !(longName && a == longName)) return false;
      if (i + 1 == args.size()) {
        error = "option " + a + " needs a value";
        return true;
      }
      value = args[++i];
      return true;
    };
    if (optionsEnd || a == "-" || a.empty() || a[0] != '-') {
      // The mode is the first word, as git's commands are; after "--" a
      // revision may be called report.
      if (!positionalSeen && !optionsEnd && a == "report") {
        out.mode = Arguments::Mode::Report;
      } else {
        out.Revisions.push_back(a);
      }
      positionalSeen = true;
    } else if (a == "--") {
      optionsEnd = true;
    } else if (a == "--help" || a == "-h") {
      out.Help = true;
    } else if (a == "--version") {
      out.Version = true;
    } else if (a == "--json" || a == "--csv" || a == "--page" || a == "--first-parent" ||
               a == "--skip-missing") {
      (a == "--json"           ? out.Json
       : a == "--csv"          ? out.Csv
       : a == "--page"         ? out.Page
       : a == "--first-parent" ? out.FirstParent
                               : out.SkipMissing) = true;
      historyOnly.push_back(a);
    } else if (takeValue("-C", nullptr)) {
      if (!error.empty()) return false;
      if (value.empty()) {
        error = "-C needs a directory";
        return false;
      }
      out.Dir = value;
    } else if (takeValue("-o", "--output")) {
      if (!error.empty()) return false;
      if (value.empty()) {
        error = a + " needs a file name";
        return false;
      }
      out.Output = value;
    } else if (a.size() > 2 && a[1] != '-' && a[0] == '-' && (a[1] == 'C' || a[1] == 'o')) {
      (a[1] == 'C' ? out.Dir : out.Output) = a.substr(2);
    } else {
      error = "unknown option " + a;
      return false;
    }
  }
  if (out.Help || out.Version) return true;
  if (int{out.Json} + int{out.Csv} + int{out.Page} > 1) {
    error = "--json, --csv and --page exclude each other";
    return false;
  }
  // A page is what a file named .html is meant to hold.
  const std::string html = ".html";
  if (!out.Json && !out.Csv && out.Output.size() > html.size() &&
      out.Output.compare(out.Output.size() - html.size(), html.size(), html) == 0)
    out.Page = out.mode == Arguments::Mode::History;
  if (out.mode == Arguments::Mode::Report) {
    if (!historyOnly.empty()) {
      error = historyOnly.front() + " is an option of the history, not of report";
      return false;
    }
    if (out.Revisions.size() > 1) {
      error = "report takes one revision, not " + std::to_string(out.Revisions.size());
      return false;
    }
  }
  return true;
}

}  // namespace brindle::history
