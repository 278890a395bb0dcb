# The program is built as one library per folder of src/, each linking only
# the layers below it: platform at the bottom, metrics and counting on it,
# options, the walk's rules (src/walk), and the driver, walk and channels
# (src/brindle) at the top; beside them the report reader (src/report, on
# metrics), the change between two reports and the companions' helper on it
# (src/change, src/companion), brindle-map's and brindle-diff's layers on
# those (src/map, src/diff), and brindle-history's (src/history) on the walk.
#
# Headers are included as "<folder>/<name>.h". Each library publishes its
# folder through an include directory of its own that holds nothing else
# (build/include/<folder>/<folder> is a link to src/<folder>), so a target
# sees the headers of exactly the libraries it links, directly or through
# another: an include that runs up the layers, or sideways to a layer not
# linked, does not compile.

# Warnings for Brindle's own targets; GoogleTest and the like keep their own.
function(brindle_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(BRINDLE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# brindle_layer(<target> SOURCES <files>... [LINKS <layers>...])
# The library of the folder this is called from.
function(brindle_layer target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "SOURCES;LINKS")
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(published ${PROJECT_BINARY_DIR}/include/${folder})
  file(MAKE_DIRECTORY ${published})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${published}/${folder} SYMBOLIC)
  add_library(${target} STATIC ${ARG_SOURCES})
  # Every layer must declare its layer check (brindle_layer_check), or
  # layers.complete fails.
  set_property(GLOBAL APPEND PROPERTY BRINDLE_LAYERS ${target})
  target_include_directories(${target} PUBLIC ${published})
  # PUBLIC: the programs, tests and benchmarks that link a layer are built
  # and linked hardened too.
  target_link_libraries(${target} PUBLIC ${ARG_LINKS} brindle_hardening)
  brindle_warnings(${target})
endfunction()
