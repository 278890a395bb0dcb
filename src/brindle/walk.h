// The walk of a directory tree: its steps through the tables of the report.
#ifndef BRINDLE_BRINDLE_WALK_H_
#define BRINDLE_BRINDLE_WALK_H_

#include <cstdint>

#include "brindle/channels.h"
#include "options/options.h"

namespace brindle {

// Walks the tree below settings.RootDir (only the root unless Recursive),
// writing every table. Returns the number of directories scanned.
int64_t ScanDirectory(const Settings& settings, Channels& out);

}  // namespace brindle

#endif  // BRINDLE_BRINDLE_WALK_H_
