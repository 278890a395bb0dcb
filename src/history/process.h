// Whether a progress line can be shown: standard error is a terminal.
#ifndef BRINDLE_HISTORY_PROCESS_H_
#define BRINDLE_HISTORY_PROCESS_H_

namespace brindle::history {

// Whether standard error is a terminal, where a progress line can be redrawn.
bool StderrIsTerminal();

}  // namespace brindle::history

#endif  // BRINDLE_HISTORY_PROCESS_H_
