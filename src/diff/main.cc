// brindle-diff: what changed between two reports brindle wrote.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "change/union_tree.h"
#include "companion/messages.h"
#include "diff/arguments.h"
#include "diff/console_writer.h"
#include "diff/json_writer.h"
#include "platform/whole_file.h"
#include "report/load_report.h"

namespace {

// Trouble: one line on standard error and nothing on standard output, so
// status 2 cannot be read as a report of the change.
const brindle::companion::Program kProgram{"brindle-diff", BRINDLE_VERSION, true};

// The return value is the exit status, so a failing step can end Run with `return Trouble(...)`.
int Trouble(const std::string& message) {
  return brindle::companion::Complain(kProgram, message, 2);
}

// The program; `doing` says what it is at, for the message if memory runs out.
int Run(int argc, char** argv, std::string& doing) {
  using namespace brindle::diff;
  Arguments arguments;
  std::string error;
  // The range starts at argv + 1 to leave out the program's own name.
  if (!ParseArguments(std::vector<std::string>(argv + 1, argv + argc), arguments, error))
    return brindle::companion::RefuseCommandLine(kProgram, error);
  if (arguments.Help || arguments.Version)
    return brindle::companion::Answer(kProgram, arguments.Help, Usage(), 2);

  brindle::report::Tree before;
  brindle::report::Tree after;
  using brindle::companion::InputName;
  using brindle::companion::Outside;
  // `doing` is the caller's string, set before each long step, so the message still names the step
  // after an allocation has thrown out of Run.
  doing = "reading " + Outside(InputName(arguments.Before));
  if (!brindle::report::LoadReport(arguments.Before, InputName(arguments.Before), before, error))
    return Trouble(error);
  doing = "reading " + Outside(InputName(arguments.After));
  if (!brindle::report::LoadReport(arguments.After, InputName(arguments.After), after, error))
    return Trouble(error);
  doing = "comparing " + Outside(InputName(arguments.Before)) + " with " +
          Outside(InputName(arguments.After));
  const brindle::change::UnionTree tree = brindle::change::BuildUnion(before, after);
  // Both inputs are replaced by empty trees to give their memory back before the output is built.
  // The union is used until the end of Run, so it must hold nothing that points into them.
  before = brindle::report::Tree();
  after = brindle::report::Tree();
  // Still the change is reported.
  const std::string few = brindle::change::FewPathsInCommon(tree);
  // The returned status is dropped: a warning leaves the exit status to the comparison.
  if (!few.empty()) brindle::companion::Complain(kProgram, "warning: " + few, 0);

  doing = "writing standard output";
  // The output is built whole before any of it is written, so memory running out in a writer
  // leaves standard output empty, as status 2 requires.
  std::string out;
  if (arguments.Json) {
    WriteJson(tree, out);
  } else {
    ConsoleOptions options;
    options.BeforeName = brindle::companion::InputName(arguments.Before);
    options.AfterName = brindle::companion::InputName(arguments.After);
    options.By = arguments.By;
    options.Largest = arguments.Largest;
    options.All = arguments.All;
    WriteConsole(tree, options, out);
  }
  if (!brindle::WriteWholeFile("-", out, error))
    return Trouble("cannot write standard output: " + error);
  // Status as diff gives it: 0 for no change, 1 for a change; 2 is kept for trouble.
  return tree.Root().State == brindle::change::Status::Same ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  return brindle::companion::RunSayingOutOfMemory(
      kProgram, 2, [&](std::string& doing) { return Run(argc, argv, doing); });
}
