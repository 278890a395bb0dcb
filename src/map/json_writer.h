// The tree as JSON, for scripts (brindle-map --json).
#ifndef BRINDLE_MAP_JSON_WRITER_H_
#define BRINDLE_MAP_JSON_WRITER_H_

#include <string>

#include "report/tree.h"

namespace brindle::map {

// Appends the whole document, one line ending in "\n"; its fields are
// described in the README.
void WriteJson(const report::Tree& tree, std::string& out);

}  // namespace brindle::map

#endif  // BRINDLE_MAP_JSON_WRITER_H_
