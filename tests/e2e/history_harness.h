// What the end-to-end cases of brindle-history share: the program, git run
// with a configuration of its own, and a way to skip where it is not built.
#ifndef BRINDLE_TESTS_E2E_HISTORY_HARNESS_H_
#define BRINDLE_TESTS_E2E_HISTORY_HARNESS_H_

#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "e2e/harness.h"

namespace brindle::e2e {

inline std::string HistoryProgram() { return CompanionProgram("brindle-history"); }

// brindle-history is built natively where libgit2 is; other builds skip.
#define SKIP_WITHOUT_HISTORY()                                                    \
  do {                                                                            \
    if (CurrentTarget().windows || ::access(HistoryProgram().c_str(), X_OK) != 0) \
      GTEST_SKIP() << "no brindle-history in this build: " << HistoryProgram();   \
  } while (0)

// A command of the system's own (git, tar) through the shell, in `cwd`,
// with git's configuration kept inside the tree and fixed dates, so the
// repositories are the same on every machine.
inline RunResult Shell(const TempTree& tree, const std::string& cwd, const std::string& script,
                       std::vector<std::string> args = {}) {
  RunOptions options;
  options.program = "/bin/sh";
  options.native = true;
  options.args = {"-c", script, "sh"};
  options.args.insert(options.args.end(), args.begin(), args.end());
  options.environment = {{"HOME", tree.path()},
                         {"GIT_CONFIG_NOSYSTEM", "1"},
                         {"GIT_AUTHOR_NAME", "A U Thor"},
                         {"GIT_AUTHOR_EMAIL", "author@example.org"},
                         {"GIT_COMMITTER_NAME", "A U Thor"},
                         {"GIT_COMMITTER_EMAIL", "author@example.org"},
                         {"GIT_AUTHOR_DATE", "2026-12-31T12:00:00Z"},
                         {"GIT_COMMITTER_DATE", "2026-12-31T12:00:00Z"}};
  return RunBrindle(cwd, options);
}

#define SHELL(tree, cwd, ...)                                \
  do {                                                       \
    RunResult shell_ = Shell(tree, cwd, __VA_ARGS__);        \
    ASSERT_EQ(shell_.status, 0) << shell_.out << shell_.err; \
  } while (0)

inline RunResult RunHistory(const std::string& cwd, std::vector<std::string> args) {
  RunOptions options;
  options.program = HistoryProgram();
  options.args = std::move(args);
  return RunBrindle(cwd, options);
}

}  // namespace brindle::e2e

#endif  // BRINDLE_TESTS_E2E_HISTORY_HARNESS_H_
