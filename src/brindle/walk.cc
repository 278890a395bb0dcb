/*
 * Pulls the walk's steps one at a time and hands them to the tables, which call back to count a
 * file.
 */
#include "brindle/walk.h"

#include <optional>

#include "brindle/tree_steps.h"
#include "counting/counting.h"
#include "platform/platform.h"
#include "walk/tables.h"

namespace brindle {

int64_t ScanDirectory(const Settings& settings, Channels& out) {
  ReadBuffer buffer;
  TreeSteps steps(settings, FilesToOpenAhead());
  Tables tables([&out](std::string_view console, std::string_view log) { out.Both(console, log); });
  while (std::optional<Step> next = steps.Next()) {
    Step& step = *next;
    // Thrown before Take, so the tables never see a directory that could not be listed.
    if (step.openError && step.kind == Step::Kind::Enter) throw *step.openError;
    tables.Take(step, [&buffer](Step& file, Metrics& module) {
      if (file.openError) throw *file.openError;
      CountFile(*file.file, module, buffer);
      // Frees the file once counted, before the next Next() opens more.
      file.file.reset();
    });
  }
  return tables.DirCount();
}

}  // namespace brindle
