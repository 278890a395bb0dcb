// brindle-map: the report brindle wrote, as a map of the tree.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "map/arguments.h"
#include "map/files.h"
#include "map/json_writer.h"
#include "map/page_writer.h"
#include "platform/platform.h"
#include "report/report_reader.h"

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
    return WriteWholeFile("-", text, error) ? 0 : Complain("standard output: " + error, 1);
  }

  const std::string& source = arguments.Report;
  const std::string sourceName = source == "-" ? "standard input" : source;
  std::string report;
  if (!ReadWholeFile(source, report, error))
    return Complain("cannot read " + sourceName + ": " + error, 1);

  Tree tree;
  ReadError problem;
  if (!ReadReport(report, brindle::kPathSeparator, tree, problem)) {
    const std::string column = problem.Column > 0 ? ":" + std::to_string(problem.Column) : "";
    return Complain(
        sourceName + ":" + std::to_string(problem.Line) + column + ": " + problem.Message, 1);
  }
  report = std::string();  // the page can take as much memory again

  std::string out;
  if (arguments.Json) {
    WriteJson(tree, out);
  } else {
    WritePage(tree, sourceName, out);
  }
  const std::string& target = arguments.Output;
  if (!WriteWholeFile(target, out, error)) {
    return Complain(
        "cannot write " + (target == "-" ? std::string("standard output") : target) + ": " + error,
        1);
  }
  // Standard output holding the page or the JSON is its own answer.
  if (target == "-") return 0;
  const std::string said =
      "brindle-map: wrote " + target + " (" + Counted(tree.Root().Members, "module", "modules") +
      " in " + Counted(static_cast<int64_t>(tree.DirectoryCount()), "directory", "directories") +
      ")\n";
  if (std::fputs(said.c_str(), stdout) < 0 || std::fflush(stdout) != 0)
    return Complain("standard output: " + std::string(std::strerror(errno)), 1);
  return 0;
}
