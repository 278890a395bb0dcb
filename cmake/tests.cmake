# Whether the tests are built: BRINDLE_TESTS=AUTO builds them when GoogleTest
# is there, ON requires it, OFF leaves them out. A plain build needs nothing
# beyond CMake and a C++17 compiler.
set(BRINDLE_TESTS_ENABLED OFF)
if(NOT BRINDLE_TESTS STREQUAL "OFF")
  if(BRINDLE_TESTS STREQUAL "ON")
    set(required REQUIRED)
  else()
    set(required)
  endif()
  if(CMAKE_CROSSCOMPILING)
    # The cross build compiles GoogleTest from its sources with the cross
    # compiler (Debian package googletest).
    set(BRINDLE_GTEST_SOURCE "/usr/src/googletest" CACHE PATH "GoogleTest sources")
    if(EXISTS ${BRINDLE_GTEST_SOURCE}/CMakeLists.txt)
      set(BRINDLE_TESTS_ENABLED ON)
    elseif(required)
      message(FATAL_ERROR "BRINDLE_TESTS=ON: no GoogleTest sources in ${BRINDLE_GTEST_SOURCE}")
    endif()
  else()
    find_package(GTest ${required})
    if(GTest_FOUND)
      set(BRINDLE_TESTS_ENABLED ON)
    endif()
  endif()
endif()
if(BRINDLE_TESTS_ENABLED)
  message(STATUS "Brindle: tests are built")
elseif(BRINDLE_TESTS STREQUAL "OFF")
  message(STATUS "Brindle: tests are not built (BRINDLE_TESTS=OFF)")
else()
  message(STATUS "Brindle: tests are not built: GoogleTest not found "
                 "(Debian package libgtest-dev; BRINDLE_TESTS=ON makes it required)")
endif()

# Each layer's CMakeLists names its own unit tests and layer check beside its
# library. The layers are added before GoogleTest and the test support
# exist, so both only record here; tests/CMakeLists.txt makes the test
# programs and the layers.* cases from the records once every layer is in.

# brindle_layer_tests(<layer> <sources>...): the test program of one layer,
# <layer>_test, from the named files of the calling folder.
function(brindle_layer_tests layer)
  list(TRANSFORM ARGN PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  set_property(GLOBAL APPEND PROPERTY BRINDLE_LAYER_TESTS ${layer})
  set_property(GLOBAL PROPERTY BRINDLE_LAYER_TEST_SOURCES_${layer} ${ARGN})
endfunction()

# brindle_layer_check(<layer> SEES <headers>... BLIND <headers>...): the
# headers the layer's code must compile with its own include path, and those
# it must not. The first SEES header is the twin of every BLIND case: it is
# included the same way and must compile, so that only the one include
# decides.
function(brindle_layer_check layer)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "SEES;BLIND")
  if(NOT ARG_SEES OR ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "brindle_layer_check(${layer} SEES <headers>... BLIND <headers>...)")
  endif()
  set_property(GLOBAL APPEND PROPERTY BRINDLE_LAYER_CHECKS ${layer})
  set_property(GLOBAL PROPERTY BRINDLE_LAYER_SEES_${layer} ${ARG_SEES})
  set_property(GLOBAL PROPERTY BRINDLE_LAYER_BLIND_${layer} ${ARG_BLIND})
endfunction()
