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
