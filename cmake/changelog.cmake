# The Debian changelog of the package, made from the hand-kept CHANGELOG.md:
# every `## VERSION (YYYY-MM-DD)` heading starts an entry, its `- ` items
# become `  * ` items. The entry's date is the release day at midnight UTC,
# so the output depends on CHANGELOG.md alone, never on when it is built.

# Days since 1970-01-01 of a day of the Gregorian calendar (H. Hinnant's
# days_from_civil: years counted from March, so February's length comes last).
function(brindle_days_from_civil year month day out)
  if(month LESS_EQUAL 2)
    math(EXPR year "${year} - 1")
    math(EXPR shifted "${month} + 9")
  else()
    math(EXPR shifted "${month} - 3")
  endif()
  math(EXPR era "${year} / 400")
  math(EXPR yoe "${year} - ${era} * 400")
  math(EXPR doy "(153 * ${shifted} + 2) / 5 + ${day} - 1")
  math(EXPR doe "${yoe} * 365 + ${yoe} / 4 - ${yoe} / 100 + ${doy}")
  math(EXPR days "${era} * 146097 + ${doe} - 719468")
  set(${out} ${days} PARENT_SCOPE)
endfunction()

# Writes the Debian changelog of `markdown` to `output`. Sets, in the caller:
#   BRINDLE_CHANGELOG_VERSION  the version of the newest entry
#   BRINDLE_CHANGELOG_EPOCH    its release day as seconds since 1970 (UTC)
function(brindle_debian_changelog markdown output package maintainer)
  # Read line by line from the text itself: a CMake list would split the
  # lines at every ";" and treat brackets specially.
  file(READ ${markdown} rest)
  string(REPLACE "\r" "" rest "${rest}")
  string(APPEND rest "\n")
  set(weekdays Thu Fri Sat Sun Mon Tue Wed)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  set(text "")
  set(trailer "")
  set(newest "")
  while(NOT rest STREQUAL "")
    string(FIND "${rest}" "\n" end)
    string(SUBSTRING "${rest}" 0 ${end} line)
    math(EXPR end "${end} + 1")
    string(SUBSTRING "${rest}" ${end} -1 rest)
    if(line MATCHES "^## ([^ ]+) \\(([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])\\)$")
      set(version ${CMAKE_MATCH_1})
      set(year ${CMAKE_MATCH_2})
      set(day_text ${CMAKE_MATCH_4})
      # Without the leading zero, which math() would not take.
      string(REGEX REPLACE "^0" "" month "${CMAKE_MATCH_3}")
      string(REGEX REPLACE "^0" "" day "${day_text}")
      brindle_days_from_civil(${year} ${month} ${day} days)
      if(newest STREQUAL "")
        set(newest ${version})
        math(EXPR epoch "${days} * 86400")
      endif()
      math(EXPR weekday "${days} % 7")
      math(EXPR month_index "${month} - 1")
      list(GET weekdays ${weekday} weekday_name)
      list(GET months ${month_index} month_name)
      string(APPEND text "${trailer}${package} (${version}) unstable; urgency=medium\n\n")
      set(trailer "\n -- ${maintainer}  ${weekday_name}, ${day_text} ${month_name} ${year} 00:00:00 +0000\n\n")
    elseif(line MATCHES "^## ")
      message(FATAL_ERROR "${markdown}: a release heading reads `## VERSION (YYYY-MM-DD)`, not `${line}`")
    elseif(newest STREQUAL "")
      # The introduction above the first release.
    elseif(line MATCHES "^- (.*)")
      string(APPEND text "  * ${CMAKE_MATCH_1}\n")
    elseif(line MATCHES "^  (.*)")
      string(APPEND text "    ${CMAKE_MATCH_1}\n")
    elseif(NOT line STREQUAL "")
      message(FATAL_ERROR "${markdown}: an item starts with `- ` and goes on indented by two spaces, not `${line}`")
    endif()
  endwhile()
  if(newest STREQUAL "")
    message(FATAL_ERROR "${markdown} holds no release (a heading `## VERSION (YYYY-MM-DD)`)")
  endif()
  string(APPEND text "${trailer}")
  # One newline at the end of the file, none before the trailer.
  string(REGEX REPLACE "\n\n+( -- )" "\n\n\\1" text "${text}")
  string(REGEX REPLACE "\n+$" "\n" text "${text}")
  # Rewritten only when it changes, so the build redoes nothing after a
  # new configure.
  file(WRITE ${output}.new "${text}")
  configure_file(${output}.new ${output} COPYONLY)
  set(BRINDLE_CHANGELOG_VERSION ${newest} PARENT_SCOPE)
  set(BRINDLE_CHANGELOG_EPOCH ${epoch} PARENT_SCOPE)
endfunction()
