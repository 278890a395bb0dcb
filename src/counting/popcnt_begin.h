// Opens the region whose functions are built for the POPCNT instruction, on
// GCC and on Clang alike; popcnt_end.h closes it. Include it after every
// header. No include guard: each region opens it once.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("popcnt"))), apply_to = function)
#elif defined(__GNUC__)
#pragma GCC push_options
#pragma GCC target("popcnt")
#else
#error "the POPCNT region needs GCC or Clang"
#endif
