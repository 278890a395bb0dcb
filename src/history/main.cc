#include <git2.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "history/history.h"
#include "history/history_error.h"
#include "history/process.h"
#include "platform/platform.h"

using brindle::history::HistoryError;
using brindle::history::HistoryOptions;

namespace {

int Fail(const std::string& message) {
  const std::string line = "brindle-history: " + message + "\n";
  brindle::WriteStderr(line.data(), line.size());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  brindle::InitPlatform();
  HistoryOptions options;
  std::string dir = ".";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-C" && i + 1 < argc) {
      dir = argv[++i];
    } else if (arg == "--first-parent") {
      options.FirstParent = true;
    } else if (arg == "--json") {
      options.Output = HistoryOptions::Format::Json;
    } else if (arg == "--csv") {
      options.Output = HistoryOptions::Format::Csv;
    } else if (arg == "--page") {
      options.Output = HistoryOptions::Format::Page;
    } else if (arg == "--skip-missing") {
      options.SkipMissing = true;
    } else {
      options.Ranges.push_back(arg);
    }
  }
  if (const char* threads = std::getenv("BRINDLE_HISTORY_THREADS"))
    options.Threads = static_cast<size_t>(std::strtoul(threads, nullptr, 10));
  if (const char* order = std::getenv("BRINDLE_HISTORY_ORDER"))
    if (std::strcmp(order, "id") == 0) options.Order = brindle::history::BlobOrder::Id;
  options.Progress = brindle::history::StderrIsTerminal();
  git_libgit2_init();
  git_libgit2_opts(GIT_OPT_ENABLE_CACHING, 0);
  git_repository* repo = nullptr;
  if (git_repository_open_ext(&repo, dir.c_str(), 0, nullptr) < 0)
    return Fail("not a git repository: " + brindle::history::Quoted(dir));
  std::string out;
  try {
    out = brindle::history::History(repo, options);
  } catch (const HistoryError& error) {
    return Fail(error.Message);
  }
  git_repository_free(repo);
  try {
    brindle::WriteStdout(out.data(), out.size());
  } catch (const brindle::InOutError& error) {
    return Fail("cannot write the output: " + brindle::ErrorText(error.code));
  }
  return 0;
}
