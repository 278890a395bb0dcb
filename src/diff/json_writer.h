// The change as JSON, for scripts (brindle-diff --json).
#ifndef BRINDLE_DIFF_JSON_WRITER_H_
#define BRINDLE_DIFF_JSON_WRITER_H_

#include <string>

#include "change/union_tree.h"

namespace brindle::diff {

// Appends the whole union tree as one document on one line ending in "\n";
// its fields are described in the README and the manual page.
void WriteJson(const change::UnionTree& tree, std::string& out);

}  // namespace brindle::diff

#endif  // BRINDLE_DIFF_JSON_WRITER_H_
