# Run by cpack after it makes a package. The ZIP generator stores the files
# in the order the file system lists them, which differs from one file
# system to another; the zip is written again with its entries sorted by
# name (dates from SOURCE_DATE_EPOCH, as cpack's own).
if(CPACK_GENERATOR STREQUAL "ZIP")
  get_filename_component(brindle_stage_parent "${CPACK_TEMPORARY_DIRECTORY}" DIRECTORY)
  file(GLOB_RECURSE brindle_entries LIST_DIRECTORIES false
       RELATIVE "${brindle_stage_parent}" "${CPACK_TEMPORARY_DIRECTORY}/*")
  list(SORT brindle_entries)
  foreach(brindle_package IN LISTS CPACK_PACKAGE_FILES)
    file(REMOVE "${brindle_package}")
    execute_process(
      COMMAND "${CMAKE_COMMAND}" -E tar cf "${brindle_package}" --format=zip -- ${brindle_entries}
      WORKING_DIRECTORY "${brindle_stage_parent}"
      RESULT_VARIABLE brindle_status)
    if(NOT brindle_status EQUAL 0)
      message(FATAL_ERROR "writing ${brindle_package} in name order failed")
    endif()
  endforeach()
endif()
