// What the history needs to know of its process: processors and terminal.
#ifndef BRINDLE_HISTORY_PROCESS_H_
#define BRINDLE_HISTORY_PROCESS_H_

#include <cstddef>

namespace brindle::history {

// The processors of the affinity mask (taskset), at least 1.
size_t UsableCores();

// Whether standard error is a terminal, where a progress line can be redrawn.
bool StderrIsTerminal();

}  // namespace brindle::history

#endif  // BRINDLE_HISTORY_PROCESS_H_
