#include <sched.h>
#include <unistd.h>

#include <thread>

#include "history/process.h"

namespace brindle::history {

size_t UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<size_t>(count);
  }
  const unsigned hardware = std::thread::hardware_concurrency();
  return hardware > 0 ? hardware : 1;
}

bool StderrIsTerminal() { return isatty(2) == 1; }

}  // namespace brindle::history
