// The directory walk: one table per directory, summary rows in post-order.
#ifndef BRINDLE_BRINDLE_WALK_H_
#define BRINDLE_BRINDLE_WALK_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "brindle/channels.h"
#include "options/options.h"

namespace brindle {

// A file name up to, not including, its first ".".
std::string_view BaseName(std::string_view fileName);

// Walks the tree below settings.RootDir (only the root unless Recursive),
// writing every table. Returns the number of directories scanned.
int64_t ScanDirectory(const Settings& settings, Channels& out);

}  // namespace brindle

#endif  // BRINDLE_BRINDLE_WALK_H_
