# Cross build of brindle for 64-bit ARM Linux with the Debian toolchain
# (package g++-aarch64-linux-gnu), tested here under qemu-aarch64 (package
# qemu-user):
#
#   cmake -S . -B build/aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
#
# The programs link to the C and C++ libraries dynamically, as a Debian
# arm64 package's program must (a static C library gets no security fixes).
# The toolchain brings those libraries for arm64 along in its own directory,
# so qemu runs the programs with that directory as their root for libraries
# (-L) and nothing more needs installing.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(BRINDLE_CROSS_PREFIX aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${BRINDLE_CROSS_PREFIX}-gcc)
set(CMAKE_CXX_COMPILER ${BRINDLE_CROSS_PREFIX}-g++)

set(BRINDLE_CROSS_ROOT /usr/${BRINDLE_CROSS_PREFIX})
set(CMAKE_FIND_ROOT_PATH ${BRINDLE_CROSS_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# A full path: the end-to-end suite starts the emulator itself, without a
# search of PATH (and gives it the library root as QEMU_LD_PREFIX).
find_program(BRINDLE_QEMU qemu-aarch64 DOC "Runs the aarch64 programs here")
set(CMAKE_CROSSCOMPILING_EMULATOR ${BRINDLE_QEMU} -L ${BRINDLE_CROSS_ROOT})
