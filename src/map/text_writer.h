// An overview of a report for the console: its directories to a depth, as a
// table of plain text.
#ifndef BRINDLE_MAP_TEXT_WRITER_H_
#define BRINDLE_MAP_TEXT_WRITER_H_

#include <cstddef>
#include <string>

#include "report/tree.h"

namespace brindle::map {

struct TextOptions {
  size_t Depth = 2;  // levels below the root
  int Sort = -1;     // an index into kCounterColumns, or -1 for the report's order
};

// Appends a header and one row per directory down to `Depth` levels below
// the root: its path below the root (the root's as the report writes it),
// indented two spaces a level, the seven counters and Cmt/CL. Each level in
// the report's order, or by the `Sort` counter, largest first (equal ones in
// the report's order). Columns are as wide as their widest entry; control
// bytes in names are written as \xHH. Lines end in LF.
void WriteText(const report::Tree& tree, const TextOptions& options, std::string& out);

}  // namespace brindle::map

#endif  // BRINDLE_MAP_TEXT_WRITER_H_
