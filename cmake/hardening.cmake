# brindle_hardening: the flags Debian builds its own packages with
# (dpkg-buildflags, hardening=+all), for the programs and everything linked
# into them. Every layer of src/ links it (cmake/layers.cmake), so each of
# Brindle's targets gets them and no third-party code does.
#
# Linux: a position-independent executable (ASLR for the program itself),
# stack canaries in every function with an array or an address taken,
# checked variants of the C library's copying functions where sizes are
# known (the optimised builds only: the checks need the optimiser), the
# relocations made read-only after start-up and all bound at start, and
# Intel CET's branch marks on x86-64.
#
# Windows: binutils' ld (2.36 and later, as mingw-w64 on Debian 12 uses) marks
# every .exe for ASLR with a high-entropy address and for DEP by default
# (--dynamicbase, --high-entropy-va, --nxcompat); the package test checks
# the marks on the packaged brindle.exe instead of repeating the flags.
#
# The sanitizer and fuzz builds leave them out: _FORTIFY_SOURCE's checked
# copies hide accesses from AddressSanitizer.
option(BRINDLE_HARDEN "Build with the distributions' hardening flags" ON)

add_library(brindle_hardening INTERFACE)
if(BRINDLE_HARDEN AND NOT BRINDLE_SANITIZE AND NOT BRINDLE_FUZZ_ENABLED AND NOT WIN32
   AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  target_compile_options(brindle_hardening INTERFACE
    -fPIE
    -fstack-protector-strong
    # Replaces whatever level the compiler may define on its own.
    "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    target_compile_options(brindle_hardening INTERFACE -fcf-protection)
  endif()
  if(CMAKE_EXE_LINKER_FLAGS MATCHES "(^| )-static( |$)")
    # A toolchain that links everything in (the aarch64 build, which
    # qemu-user runs without a sysroot) gets a static PIE: -static with -pie
    # gives a program at a fixed address, and -static-pie beside -static one
    # that crashes at start.
    string(REGEX REPLACE "(^| )-static( |$)" "\\1-static-pie\\2"
           CMAKE_EXE_LINKER_FLAGS "${CMAKE_EXE_LINKER_FLAGS}")
  else()
    target_link_options(brindle_hardening INTERFACE -pie)
  endif()
  target_link_options(brindle_hardening INTERFACE -Wl,-z,relro -Wl,-z,now)
endif()
