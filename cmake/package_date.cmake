# Read by cpack before it makes each package. Every date inside the .deb and
# the .zip is SOURCE_DATE_EPOCH; when the caller gives none, it is the date
# of the source tree's last commit, or outside a git checkout the release day
# of the newest changelog entry. So two builds of one commit give the same
# bytes, wherever and whenever they run.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(brindle_epoch "")
  # Only a checkout of this tree itself: a source tree unpacked inside some
  # other repository must not take that repository's date.
  if(CPACK_BRINDLE_GIT AND EXISTS "${CPACK_BRINDLE_SOURCE_DIR}/.git")
    execute_process(
      COMMAND "${CPACK_BRINDLE_GIT}" -C "${CPACK_BRINDLE_SOURCE_DIR}" log -1 --format=%ct
      OUTPUT_VARIABLE brindle_epoch
      OUTPUT_STRIP_TRAILING_WHITESPACE
      ERROR_QUIET
      RESULT_VARIABLE brindle_git_status)
    if(NOT brindle_git_status EQUAL 0 OR NOT brindle_epoch MATCHES "^[0-9]+$")
      message(STATUS "git gives no date for ${CPACK_BRINDLE_SOURCE_DIR}; the packages take the changelog's")
      set(brindle_epoch "")
    endif()
  endif()
  if(brindle_epoch STREQUAL "")
    set(brindle_epoch "${CPACK_BRINDLE_RELEASE_EPOCH}")
  endif()
  set(ENV{SOURCE_DATE_EPOCH} "${brindle_epoch}")
endif()

# A zip stores local times: they are written as UTC, so the zone of the
# machine that builds the package does not show in it.
set(ENV{TZ} UTC)
