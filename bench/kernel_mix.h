// Generated C text with the mix of the Linux 6.1 tree's C and header files
// (the 55,302 files bench/kernel.sh counts), so the counting can be measured
// in memory on what it meets in a real tree without shipping that tree.
#ifndef BRINDLE_BENCH_KERNEL_MIX_H_
#define BRINDLE_BENCH_KERNEL_MIX_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace brindle {

// About `size` bytes of whole lines. Measured on the tree, per 10,000 lines
// (this text matches these within 0.1 of a percent):
//
//   blank                                    1254
//   preprocessor lines ("#...")              1761, an #include with a "/"
//                                                 in it among them
//   block comments: "/*" opening a comment    138, " * ..." inside it 623,
//                   " */" closing it          138
//   "/* ... */" alone on its line             206, after code 170
//   "// ..." alone on its line                136, after code 10
//   other code, a "/" in 1 line of 100       5558
//   carriage returns                            0
//
// and, on the tree and in this text: 37.4 and 37.5 bytes a line on average;
// 0.28 and 0.30 ";" a line; 17% and 16.6% of the lines longer than 64 bytes;
// 2.5 and 2.0 runs of two spaces a line, most of them in the "#define"s of
// register tables that align their values far to the right.
std::string KernelMixText(size_t size, uint32_t seed = 1);

}  // namespace brindle

#endif  // BRINDLE_BENCH_KERNEL_MIX_H_
