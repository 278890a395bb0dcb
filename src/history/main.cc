// brindle-history: brindle's counts read from a git repository's objects.
#include <git2.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "companion/messages.h"
#include "history/arguments.h"
#include "history/git_allocator.h"
#include "history/history.h"
#include "history/process.h"
#include "history/report.h"
#include "history/repository.h"
#include "platform/whole_file.h"

namespace brindle::history {
namespace {

const companion::Program kProgram{"brindle-history", BRINDLE_VERSION, true};

// Writes `text` to `path` ("-": standard output) whole, or throws Trouble.
void Deliver(const std::string& path, const std::string& text) {
  std::string error;
  if (WriteWholeFile(path, text, error)) return;
  throw Trouble{"cannot write " + (path == "-" ? std::string("standard output") : Quoted(path)) +
                ": " + error};
}

// Past this many, the processes counting one commit's blobs gain nothing
// measurable on the report of git/git (bench/README.md).
constexpr size_t kMostThreads = 8;

int RunReport(const Arguments& arguments, const Repository& repository, std::string& doing) {
  const std::string revision = arguments.Revisions.empty() ? "HEAD" : arguments.Revisions.front();
  doing = "reading " + Quoted(revision);
  const ReportText text = MakeReport(
      repository, revision,
      arguments.Threads > 0 ? arguments.Threads : std::min<size_t>(UsableCores(), kMostThreads));
  doing = "writing " +
          (arguments.Output.empty() ? std::string("standard output") : Quoted(arguments.Output));
  if (arguments.Output.empty()) {
    Deliver("-", text.console);
  } else {
    // The log's form, where brindle's run would have had a log; its failure
    // report goes where brindle's goes, to standard output.
    if (text.logCreated) Deliver(arguments.Output, text.log);
    if (text.failed) Deliver("-", text.console);
  }
  return text.failed ? 1 : 0;
}

// The history of a range of commits. BRINDLE_HISTORY_ORDER=id is for the
// benchmarks: it changes the order blobs are read in, never what is written.
int RunHistory(const Arguments& arguments, const Repository& repository) {
  HistoryOptions options;
  options.Ranges = arguments.Revisions;
  options.FirstParent = arguments.FirstParent;
  options.Output = arguments.Csv    ? HistoryOptions::Format::Csv
                   : arguments.Page ? HistoryOptions::Format::Page
                                    : HistoryOptions::Format::Json;
  options.SkipMissing = arguments.SkipMissing;
  options.Threads = arguments.Threads > 0 ? arguments.Threads : UsableCores();
  const char* order = std::getenv("BRINDLE_HISTORY_ORDER");
  options.Order = order != nullptr && std::string(order) == "id" ? BlobOrder::Id : BlobOrder::Walk;
  options.Progress = StderrIsTerminal();
  const HistoryOutput output = History(repository, options);
  const std::string& target = arguments.Output;
  // Asked before writing: a file standard output was sent to is replaced.
  const bool toStandardOutput = IsStandardOutput(target);
  Deliver(target, output.Text);
  if (!toStandardOutput)
    Deliver("-", companion::WroteLine(kProgram, target,
                                      companion::Counted(output.Commits, "commit", "commits")));
  return 0;
}

int Run(const std::vector<std::string>& args, std::string& doing) {
  Arguments arguments;
  std::string error;
  if (!ParseArguments(args, arguments, error)) {
    throw Trouble{error + " (brindle-history --help tells more)"};
  }
  if (arguments.Help || arguments.Version) {
    Deliver("-",
            arguments.Help ? Usage() : std::string("brindle-history ") + BRINDLE_VERSION + "\n");
    return 0;
  }
  const Repository repository(arguments.Dir);
  return arguments.mode == Arguments::Mode::Report ? RunReport(arguments, repository, doing)
                                                   : RunHistory(arguments, repository);
}

}  // namespace
}  // namespace brindle::history

int main(int argc, char** argv) {
  git_libgit2_init();
  brindle::history::UseAllocatorThatStops();
  // Hashing every object read again to check it against its id took a
  // quarter of the time of reading a commit's blobs; git's own readers
  // leave that to fsck, and zlib's checksum still catches a damaged pack.
  git_libgit2_opts(GIT_OPT_ENABLE_STRICT_HASH_VERIFICATION, 0);
  // Memory gone is trouble like any other: one line, not an abort.
  const int status = brindle::companion::RunSayingOutOfMemory(
      brindle::history::kProgram, 2, [&](std::string& doing) {
        try {
          return brindle::history::Run(std::vector<std::string>(argv + 1, argv + argc), doing);
        } catch (const brindle::history::Trouble& trouble) {
          return brindle::companion::Complain(brindle::history::kProgram, trouble.message, 2);
        }
      });
  git_libgit2_shutdown();
  return status;
}
