# The aarch64 cross build with Clang instead of GCC, on the same Debian
# cross toolchain's headers and libraries, so the NEON target region is
# built by both compilers:
#
#   cmake -S . -B build/aarch64-clang -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu-clang.cmake
include(${CMAKE_CURRENT_LIST_DIR}/aarch64-linux-gnu.cmake)

find_program(BRINDLE_CLANG NAMES clang clang-14 REQUIRED)
find_program(BRINDLE_CLANGXX NAMES clang++ clang++-14 REQUIRED)
set(CMAKE_C_COMPILER ${BRINDLE_CLANG})
set(CMAKE_CXX_COMPILER ${BRINDLE_CLANGXX})
set(CMAKE_C_COMPILER_TARGET ${BRINDLE_CROSS_PREFIX})
set(CMAKE_CXX_COMPILER_TARGET ${BRINDLE_CROSS_PREFIX})
