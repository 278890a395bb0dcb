// brindle-map: the report brindle wrote, as a map of the tree.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "diff/page_base.h"
#include "map/arguments.h"
#include "map/json_writer.h"
#include "map/page_writer.h"
#include "platform/platform.h"
#include "platform/whole_file.h"
#include "report/load_report.h"

namespace {

std::string Counted(int64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

int Complain(const std::string& message, int status) {
  std::fprintf(stderr, "brindle-map: %s\n", message.c_str());
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace brindle::map;
  using namespace brindle::report;
  Arguments arguments;
  std::string error;
  if (!ParseArguments(std::vector<std::string>(argv + 1, argv + argc), arguments, error)) {
    Complain(error, 2);
    std::fputs("Try 'brindle-map --help'.\n", stderr);
    return 2;
  }
  if (arguments.Help || arguments.Version) {
    const std::string text =
        arguments.Help ? std::string(kUsage) : std::string("brindle-map ") + BRINDLE_VERSION + "\n";
    return brindle::WriteWholeFile("-", text, error) ? 0 : Complain("standard output: " + error, 1);
  }

  const auto shown = [](const std::string& path) {
    return path == "-" ? std::string("standard input") : path;
  };
  const std::string sourceName = shown(arguments.Report);
  Tree tree;
  if (!LoadReport(arguments.Report, sourceName, tree, error)) return Complain(error, 1);
  // With --base, what each node was in the old report, for the page.
  std::string base;
  if (!arguments.Base.empty()) {
    Tree old;
    if (!LoadReport(arguments.Base, shown(arguments.Base), old, error)) return Complain(error, 1);
    brindle::diff::AppendPageBase(brindle::diff::BuildUnion(old, tree), tree, shown(arguments.Base),
                                  base);
  }

  std::string out;
  if (arguments.Json) {
    WriteJson(tree, out);
  } else {
    WritePage(tree, sourceName, out, base);
  }
  const std::string& target = arguments.Output;
  // Asked before writing: a file standard output was sent to is replaced.
  const bool toStandardOutput = brindle::IsStandardOutput(target);
  // The reports read are never replaced by what was made of them.
  std::vector<std::string> inputs{arguments.Report};
  if (!arguments.Base.empty()) inputs.push_back(arguments.Base);
  if (!brindle::WriteWholeFile(target, out, error, inputs)) {
    return Complain(
        "cannot write " + (target == "-" ? std::string("standard output") : target) + ": " + error,
        1);
  }
  // Standard output holding the page or the JSON is its own answer.
  if (toStandardOutput) return 0;
  const std::string said =
      "brindle-map: wrote " + target + " (" + Counted(tree.Root().Members, "module", "modules") +
      " in " + Counted(static_cast<int64_t>(tree.DirectoryCount()), "directory", "directories") +
      ")" + brindle::kTextLineEnd;
  return brindle::WriteWholeFile("-", said, error) ? 0 : Complain("standard output: " + error, 1);
}
