// brindle-map: the report brindle wrote, as a map of the tree.
#include <cstdint>
#include <string>
#include <vector>

#include "companion/messages.h"
#include "map/arguments.h"
#include "map/home_name.h"
#include "map/json_writer.h"
#include "map/page_writer.h"
#include "map/text_writer.h"
#include "platform/platform.h"
#include "platform/whole_file.h"
#include "report/load_report.h"

namespace {

const brindle::companion::Program kProgram{"brindle-map", BRINDLE_VERSION};

int Complain(const std::string& message, int status) {
  return brindle::companion::Complain(kProgram, message, status);
}

// The program; `doing` says what it is at, for the message if memory runs out.
int Run(int argc, char** argv, std::string& doing) {
  using namespace brindle::map;
  using namespace brindle::report;
  Arguments arguments;
  std::string error;
  if (!ParseArguments(std::vector<std::string>(argv + 1, argv + argc), arguments, error))
    return brindle::companion::RefuseCommandLine(kProgram, error);
  if (arguments.Help || arguments.Version)
    return brindle::companion::Answer(kProgram, arguments.Help, Usage(), 1);

  using brindle::companion::InputName;
  using brindle::companion::Outside;
  const std::string sourceName = InputName(arguments.Report);
  doing = "reading " + Outside(sourceName);
  Tree tree;
  if (!LoadReport(arguments.Report, sourceName, tree, error)) return Complain(error, 1);
  // With --base, the change from the old report, for the page.
  const std::string baseName = InputName(arguments.Base);
  brindle::change::UnionTree change;
  PageBase base;
  if (!arguments.Base.empty()) {
    doing = "reading " + Outside(baseName);
    Tree old;
    if (!LoadReport(arguments.Base, baseName, old, error)) return Complain(error, 1);
    change = brindle::change::BuildUnion(old, tree);
    // Still the change is drawn.
    const std::string few = brindle::change::FewPathsInCommon(change);
    if (!few.empty()) Complain("warning: " + few, 0);
    base.Union = &change;
    base.Source = baseName;
  }

  doing = "writing " +
          (arguments.Output == "-" ? std::string("standard output") : Outside(arguments.Output));
  std::string out;
  if (arguments.Json) {
    WriteJson(tree, out);
  } else if (arguments.Text) {
    TextOptions options;
    options.Depth = arguments.Depth;
    options.Sort = arguments.Sort;
    WriteText(tree, options, out);
  } else {
    WritePage(tree, sourceName, out, base, HomeName(arguments.Report, tree.RootPath));
  }
  const std::string& target = arguments.Output;
  // Asked before writing: a file standard output was sent to is replaced.
  const bool toStandardOutput = brindle::IsStandardOutput(target);
  // The reports read are never replaced by what was made of them.
  std::vector<brindle::WriteInput> inputs{{arguments.Report, Outside(sourceName)}};
  if (!arguments.Base.empty()) inputs.push_back({arguments.Base, Outside(baseName)});
  if (!brindle::WriteWholeFile(target, out, error, inputs)) {
    return Complain("cannot write " +
                        (target == "-" ? std::string("standard output") : Outside(target)) + ": " +
                        error,
                    1);
  }
  // Standard output holding the page or the JSON is its own answer.
  if (toStandardOutput) return 0;
  using brindle::companion::Counted;
  const std::string said = brindle::companion::WroteLine(
      kProgram, target,
      Counted(static_cast<uint64_t>(tree.Root().Members), "module", "modules") + " in " +
          Counted(tree.DirectoryCount(), "directory", "directories"));
  return brindle::WriteWholeFile("-", said, error) ? 0 : Complain("standard output: " + error, 1);
}

}  // namespace

int main(int argc, char** argv) {
  return brindle::companion::RunSayingOutOfMemory(
      kProgram, 1, [&](std::string& doing) { return Run(argc, argv, doing); });
}
