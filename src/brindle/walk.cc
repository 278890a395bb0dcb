#include "brindle/walk.h"

#include <optional>
#include <utility>

#include "brindle/tree_steps.h"
#include "counting/counting.h"
#include "platform/platform.h"
#include "walk/tables.h"

namespace brindle {

int64_t ScanDirectory(const Settings& settings, Channels& out) {
  ReadBuffer buffer;
  TreeSteps steps(settings, FilesToOpenAhead());
  Tables tables(out);
  while (std::optional<Step> next = steps.Next()) {
    Step& step = *next;
    switch (step.kind) {
      case Step::Kind::Enter:
        if (step.openError) throw *step.openError;
        tables.Enter(std::move(step.name));
        break;
      case Step::Kind::File: {
        Metrics& module = tables.File(step.name);
        if (step.openError) throw *step.openError;
        CountFile(*step.file, module, buffer);
        step.file.reset();
        break;
      }
      case Step::Kind::FilesDone:
        tables.FilesDone();
        break;
      case Step::Kind::Leave:
        tables.Leave();
        break;
    }
  }
  return tables.DirCount();
}

}  // namespace brindle
