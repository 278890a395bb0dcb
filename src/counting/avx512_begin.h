// Opens the region whose functions are built for AVX-512 (foundation and
// byte/word instructions), POPCNT and BMI, on GCC and on Clang alike;
// avx512_end.h closes it. Include it after every header, since the functions
// of a header included inside would be built for AVX-512 too. No include
// guard: each region opens it once.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512bw,avx2,popcnt,bmi"))), \
                             apply_to = function)
#elif defined(__GNUC__)
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw,avx2,popcnt,bmi")
#else
#error "the AVX-512 region needs GCC or Clang"
#endif
