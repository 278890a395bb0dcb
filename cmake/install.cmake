# What `cmake --install` puts where, and the packages `cpack` makes of it: a
# .deb on Debian-like systems (cpack -G DEB), a .zip for the Windows build.
# The version everywhere is PROJECT_VERSION, the one the banner prints.
include(GNUInstallDirs)

set(BRINDLE_MAINTAINER "Brindle maintainers <brindle@example.org>"
    CACHE STRING "Maintainer named in the packages")
set(BRINDLE_SUMMARY "count lines, comments and statements of C and C++ source trees")

if(WIN32)
  # The zip holds brindle.exe and the README side by side.
  install(TARGETS brindle RUNTIME DESTINATION .)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
else()
  install(TARGETS brindle RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

  configure_file(${PROJECT_SOURCE_DIR}/doc/brindle.1.in ${PROJECT_BINARY_DIR}/brindle.1 @ONLY)
  # Installed compressed, as Debian's manual pages are.
  find_program(BRINDLE_GZIP gzip)
  if(BRINDLE_GZIP)
    add_custom_command(
      OUTPUT ${PROJECT_BINARY_DIR}/brindle.1.gz
      COMMAND ${BRINDLE_GZIP} -9 -n -c ${PROJECT_BINARY_DIR}/brindle.1 > ${PROJECT_BINARY_DIR}/brindle.1.gz
      DEPENDS ${PROJECT_BINARY_DIR}/brindle.1
      VERBATIM)
    add_custom_target(brindle_man ALL DEPENDS ${PROJECT_BINARY_DIR}/brindle.1.gz)
    install(FILES ${PROJECT_BINARY_DIR}/brindle.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  else()
    install(FILES ${PROJECT_BINARY_DIR}/brindle.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endif()

set(CPACK_PACKAGE_NAME brindle)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Brindle")
set(CPACK_PACKAGE_CONTACT "${BRINDLE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${BRINDLE_SUMMARY}")
set(CPACK_PACKAGE_DESCRIPTION
    "Brindle walks a directory tree, sorts every line or piece of a line of
its C and C++ sources into code, comment or blank, counts statement
terminators and characters, and prints one table per directory: a row per
module (the files that share a base name) and summary rows that add up
everything below. The same report, with comment, blank, statement and
character ratios per line, goes to brindle.log.")
set(CPACK_STRIP_FILES ON)
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_SOURCE_IGNORE_FILES "/build/;/\\.git/;brindle\\.log$")

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${BRINDLE_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_SECTION devel)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  find_program(BRINDLE_DPKG dpkg)
  if(CMAKE_CROSSCOMPILING)
    # dpkg here names the build machine's architecture, not the target's.
    if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
      set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
    else()
      message(FATAL_ERROR "no Debian architecture known for ${CMAKE_SYSTEM_PROCESSOR}")
    endif()
  elseif(BRINDLE_DPKG)
    execute_process(COMMAND ${BRINDLE_DPKG} --print-architecture
                    OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
  endif()
  # The C and C++ runtime libraries the binary links to, with their versions.
  # The cross builds link them in (static), so their packages need none.
  find_program(BRINDLE_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(CMAKE_CROSSCOMPILING)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "")
  elseif(BRINDLE_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
  endif()
endif()

include(CPack)
