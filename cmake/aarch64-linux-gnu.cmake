# Cross build of brindle for 64-bit ARM Linux with the Debian toolchain
# (package g++-aarch64-linux-gnu). The programs are linked statically, so
# qemu-aarch64 (package qemu-user) runs them here with no ARM sysroot:
#
#   cmake -S . -B build/aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(BRINDLE_CROSS_PREFIX aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${BRINDLE_CROSS_PREFIX}-gcc)
set(CMAKE_CXX_COMPILER ${BRINDLE_CROSS_PREFIX}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${BRINDLE_CROSS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# A full path: the end-to-end suite starts the emulator itself, without a
# search of PATH.
find_program(BRINDLE_QEMU qemu-aarch64 DOC "Runs the aarch64 programs here")
set(CMAKE_CROSSCOMPILING_EMULATOR ${BRINDLE_QEMU})
