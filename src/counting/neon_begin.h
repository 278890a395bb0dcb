// Opens the region whose functions are built for NEON (Advanced SIMD), on
// GCC and on Clang alike; neon_end.h closes it. Every aarch64 processor has
// NEON and the compilers assume it, so the region states what the scan needs
// rather than widening the target. Include it after every header. No include
// guard: each region opens it once.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("neon"))), apply_to = function)
#elif defined(__GNUC__)
#pragma GCC push_options
#pragma GCC target("+simd")
#else
#error "the NEON region needs GCC or Clang"
#endif
