# What `cmake --install` puts where, and the packages `cpack` makes of it: a
# .deb on Debian-like systems (cpack -G DEB), a .zip for the Windows build.
# The version everywhere is PROJECT_VERSION, the one the banner prints.
#
# A program joins the packages with brindle_install_program(TARGET), its
# manual page with brindle_install_man_page(doc/NAME.1.in).
include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/changelog.cmake)

# The manual pages are dated the day of the newest release, as CHANGELOG.md
# gives it in its first `## VERSION (YYYY-MM-DD)` heading: one place for it.
file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG.md BRINDLE_DATE LIMIT_COUNT 1
     REGEX "^## [^ ]+ \\([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]\\)$")
string(REGEX REPLACE "^## [^ ]+ \\((.*)\\)$" "\\1" BRINDLE_DATE "${BRINDLE_DATE}")

# A placeholder address (the project has none of its own): whoever builds
# packages to hand out sets theirs here.
set(BRINDLE_MAINTAINER "Brindle maintainers <brindle@example.org>"
    CACHE STRING "Maintainer named in the packages")
set(BRINDLE_SUMMARY "count lines, comments and statements of C and C++ source trees")

# Directories made by the install get these permissions whatever the umask,
# so the packages do not depend on who builds them.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(WIN32)
  set(BRINDLE_INSTALL_BINDIR .)
  set(BRINDLE_INSTALL_DOCDIR .)
else()
  set(BRINDLE_INSTALL_BINDIR ${CMAKE_INSTALL_BINDIR})
  set(BRINDLE_INSTALL_DOCDIR ${CMAKE_INSTALL_DOCDIR})
endif()

function(brindle_install_program target)
  install(TARGETS ${target} RUNTIME DESTINATION ${BRINDLE_INSTALL_BINDIR})
  if(NOT WIN32)
    # A stripped program also loses the compilers' version notes, as
    # Debian's own packages do: nothing reads them at run time.
    install(CODE "
      if(CMAKE_INSTALL_DO_STRIP)
        execute_process(
          COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
                  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${BRINDLE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${target}>\"
          RESULT_VARIABLE status)
        if(NOT status EQUAL 0)
          message(FATAL_ERROR \"strip --remove-section=.comment $<TARGET_FILE_NAME:${target}> failed\")
        endif()
      endif()")
  endif()
endfunction()

# Installs `file` (in the build tree) into `destination` gzip-compressed,
# as Debian wants manual pages and changelogs: -n keeps the name and time
# out of the header, so the same text always gives the same bytes.
# Extra arguments go to install(), e.g. a COMPONENT.
find_program(BRINDLE_GZIP gzip)
function(brindle_install_gzipped file destination)
  get_filename_component(name ${file} NAME)
  if(NOT BRINDLE_GZIP)
    install(FILES ${file} DESTINATION ${destination} ${ARGN})
    return()
  endif()
  add_custom_command(
    OUTPUT ${file}.gz
    COMMAND ${BRINDLE_GZIP} -9 -n -c ${file} > ${file}.gz
    DEPENDS ${file}
    VERBATIM)
  string(MAKE_C_IDENTIFIER "brindle_gzip_${destination}_${name}" target)
  add_custom_target(${target} ALL DEPENDS ${file}.gz)
  install(FILES ${file}.gz DESTINATION ${destination} ${ARGN})
endfunction()

function(brindle_install_man_page page_in)
  get_filename_component(name ${page_in} NAME_WLE)
  configure_file(${page_in} ${PROJECT_BINARY_DIR}/${name} @ONLY)
  if(NOT WIN32)
    brindle_install_gzipped(${PROJECT_BINARY_DIR}/${name} ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endfunction()

brindle_install_program(brindle)
brindle_install_man_page(${PROJECT_SOURCE_DIR}/doc/brindle.1.in)
brindle_install_program(brindle-map)
brindle_install_man_page(${PROJECT_SOURCE_DIR}/doc/brindle-map.1.in)
brindle_install_program(brindle-diff)
brindle_install_man_page(${PROJECT_SOURCE_DIR}/doc/brindle-diff.1.in)
# Only where libgit2 was found (src/history/CMakeLists.txt).
if(TARGET brindle-history)
  brindle_install_program(brindle-history)
  brindle_install_man_page(${PROJECT_SOURCE_DIR}/doc/brindle-history.1.in)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${BRINDLE_INSTALL_DOCDIR})
# What the README links to goes beside it, in the same places, so its links
# still lead somewhere in an installed copy.
install(FILES ${PROJECT_SOURCE_DIR}/HACKING.md DESTINATION ${BRINDLE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/doc/counting.md ${PROJECT_SOURCE_DIR}/doc/brindle-map.png
        DESTINATION ${BRINDLE_INSTALL_DOCDIR}/doc)

# The changelog is read at configure time: its newest entry must be this
# version, and its day is the packages' date outside a git checkout.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/LICENSE)
brindle_debian_changelog(${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_BINARY_DIR}/changelog
                         brindle "${BRINDLE_MAINTAINER}")
if(NOT BRINDLE_CHANGELOG_VERSION STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "CHANGELOG.md: the newest entry is ${BRINDLE_CHANGELOG_VERSION}, "
                      "the project is version ${PROJECT_VERSION}: add an entry for this release")
endif()

if(WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md DESTINATION .)
else()
  # Debian's machine-readable copyright file, the license text taken from
  # LICENSE: each line indented by one space, an empty line written " .".
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
  string(REPLACE "\r" "" license "${license}")
  if(NOT license MATCHES "^MIT License\n\nCopyright \\(c\\) ([^\n]+)\n\n(.*[^\n])\n*$")
    message(FATAL_ERROR "LICENSE: the copyright file is written for the MIT license, "
                        "its title, a line `Copyright (c) ...` and the text")
  endif()
  set(copyright_notice "${CMAKE_MATCH_1}")
  set(license_text "${CMAKE_MATCH_2}")
  string(REPLACE "\n\n" "\n.\n" license_text "${license_text}")
  string(REPLACE "\n" "\n " license_text "${license_text}")
  file(WRITE ${PROJECT_BINARY_DIR}/copyright.new
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: brindle
Upstream-Contact: ${BRINDLE_MAINTAINER}

Files: *
Copyright: ${copyright_notice}
License: MIT
 ${license_text}
")
  configure_file(${PROJECT_BINARY_DIR}/copyright.new ${PROJECT_BINARY_DIR}/copyright COPYONLY)
  # The README links to doc/counting.md, so the documents keep the folder
  # they have in the source tree, below the package's doc directory.
  set(overrides
"# The README's links name doc/counting.md and doc/brindle-map.png.
brindle: repeated-path-segment doc [usr/share/doc/brindle/doc/]
")
  if(CMAKE_EXE_LINKER_FLAGS MATCHES "(^| )-static(-pie)?( |$)")
    # A static PIE needs no library at all, which lintian takes for a shared
    # library that forgot to name its own.
    string(APPEND overrides
"# Static position-independent programs: the C and C++ runtimes are linked in.
brindle: shared-library-lacks-prerequisites
")
  endif()
  file(WRITE ${PROJECT_BINARY_DIR}/lintian-overrides.new "${overrides}")
  configure_file(${PROJECT_BINARY_DIR}/lintian-overrides.new ${PROJECT_BINARY_DIR}/lintian-overrides COPYONLY)
  # Debian's own files belong to the .deb alone: a plain `cmake --install`
  # leaves them out, and cpack installs their component beside the rest.
  install(FILES ${PROJECT_BINARY_DIR}/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME brindle
          COMPONENT debian EXCLUDE_FROM_ALL)
  install(FILES ${PROJECT_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR}
          COMPONENT debian EXCLUDE_FROM_ALL)
  brindle_install_gzipped(${PROJECT_BINARY_DIR}/changelog ${CMAKE_INSTALL_DOCDIR}
                          COMPONENT debian EXCLUDE_FROM_ALL)
  set(CPACK_INSTALL_CMAKE_PROJECTS
      "${PROJECT_BINARY_DIR};brindle;Unspecified;/;${PROJECT_BINARY_DIR};brindle;debian;/")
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
character ratios per line, goes to brindle.log. brindle-map reads the
report back and draws the tree as a map in one HTML page; brindle-diff
compares two reports and shows what was added, removed or changed, per
directory; brindle-history counts the commits of a git repository from its
objects, with no checkout, by the same rules.")
set(CPACK_STRIP_FILES ON)
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_SOURCE_IGNORE_FILES "/build/;/\\.git/;brindle\\.log$")

# The packages' dates (SOURCE_DATE_EPOCH) are settled when cpack runs, from
# the source tree as it is then.
find_package(Git QUIET)
set(CPACK_BRINDLE_GIT "${GIT_EXECUTABLE}")
set(CPACK_BRINDLE_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_BRINDLE_RELEASE_EPOCH ${BRINDLE_CHANGELOG_EPOCH})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/package_date.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/zip_order.cmake)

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
  find_program(BRINDLE_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(CMAKE_CROSSCOMPILING)
    # dpkg-shlibdeps knows only the libraries of the build machine's own
    # architecture: the target's are those the cross compiler links, at
    # its versions, which the program needs at least.
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dM -E -include features.h -x c++ /dev/null
                    OUTPUT_VARIABLE brindle_libc_macros)
    string(REGEX MATCH "__GLIBC__ ([0-9]+)" _ "${brindle_libc_macros}")
    set(brindle_libc_version ${CMAKE_MATCH_1})
    string(REGEX MATCH "__GLIBC_MINOR__ ([0-9]+)" _ "${brindle_libc_macros}")
    string(APPEND brindle_libc_version .${CMAKE_MATCH_1})
    set(CPACK_DEBIAN_PACKAGE_DEPENDS
        "libc6 (>= ${brindle_libc_version}), libgcc-s1 (>= 3.0), libstdc++6 (>= ${CMAKE_CXX_COMPILER_VERSION})")
  elseif(BRINDLE_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
  endif()
endif()

include(CPack)
