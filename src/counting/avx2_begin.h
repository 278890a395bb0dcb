// Opens the region whose functions are built for AVX2, POPCNT and BMI, on
// GCC and on Clang alike; avx2_end.h closes it. Include it after every
// header, since the functions of a header included inside would be built for
// AVX2 too. No include guard: each region opens it once.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,popcnt,bmi"))), apply_to = function)
#elif defined(__GNUC__)
#pragma GCC push_options
#pragma GCC target("avx2,popcnt,bmi")
#else
#error "the AVX2 region needs GCC or Clang"
#endif
