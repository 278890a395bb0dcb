/*
 * Asks the system whether descriptor 2, standard error, is a terminal.
 */
#include <unistd.h>

#include "history/process.h"

namespace brindle::history {

bool StderrIsTerminal() { return isatty(2) == 1; }

}  // namespace brindle::history
