// brindle-diff: what changed between two reports brindle wrote.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "diff/arguments.h"
#include "diff/console_writer.h"
#include "diff/json_writer.h"
#include "diff/reports.h"
#include "diff/union_tree.h"
#include "platform/whole_file.h"
#include "report/load_report.h"
#include "report/printable.h"

namespace {

// Trouble: one line on standard error and nothing on standard output, so
// status 2 cannot be read as a report of the change.
int Trouble(const std::string& message) {
  std::fprintf(stderr, "brindle-diff: %s\n", message.c_str());
  return 2;
}

std::string Shown(const std::string& path) { return path == "-" ? "standard input" : path; }

// The program; `doing` says what it is at, for the message if memory runs out.
int Run(int argc, char** argv, std::string& doing) {
  using namespace brindle::diff;
  Arguments arguments;
  std::string error;
  if (!ParseArguments(std::vector<std::string>(argv + 1, argv + argc), arguments, error))
    return Trouble(error + " (brindle-diff --help tells more)");
  if (arguments.Help || arguments.Version) {
    const std::string text =
        arguments.Help ? Usage() : std::string("brindle-diff ") + BRINDLE_VERSION + "\n";
    return brindle::WriteWholeFile("-", text, error) ? 0 : Trouble("standard output: " + error);
  }

  using brindle::report::Printable;
  ReportTree before;
  ReportTree after;
  doing = "reading " + Printable(Shown(arguments.Before));
  if (!brindle::report::LoadReport(arguments.Before, Shown(arguments.Before), before, error))
    return Trouble(error);
  doing = "reading " + Printable(Shown(arguments.After));
  if (!brindle::report::LoadReport(arguments.After, Shown(arguments.After), after, error))
    return Trouble(error);
  doing = "comparing " + Printable(Shown(arguments.Before)) + " with " +
          Printable(Shown(arguments.After));
  const UnionTree tree = BuildUnion(before, after);
  before = ReportTree();
  after = ReportTree();

  doing = "writing standard output";
  std::string out;
  if (arguments.Json) {
    WriteJson(tree, out);
  } else {
    ConsoleOptions options;
    options.BeforeName = Shown(arguments.Before);
    options.AfterName = Shown(arguments.After);
    options.By = arguments.By;
    options.Largest = arguments.Largest;
    options.All = arguments.All;
    WriteConsole(tree, options, out);
  }
  if (!brindle::WriteWholeFile("-", out, error))
    return Trouble("cannot write standard output: " + error);
  return tree.Root().State == Status::Same ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string doing = "starting";
  // Memory gone, wherever: one line and the status of trouble, never a
  // status 1 that reads as a change, nor a core dump.
  try {
    return Run(argc, argv, doing);
  } catch (const std::bad_alloc&) {
    return Trouble("out of memory " + doing);
  }
}
