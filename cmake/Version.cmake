# The release that this version is: its date from the section of
# CHANGELOG.md for PROJECT_VERSION, which must exist, so the version in
# project() is the one place a release is named and everything else
# follows it. Sets TESSALOOM_RELEASE_DATE (YYYY-MM-DD) and
# TESSALOOM_RELEASE_DATE_RFC2822 (as a Debian changelog writes it).
file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG.md _heading
     REGEX "^## \\[${PROJECT_VERSION}\\] - [0-9]+-[0-9]+-[0-9]+$")
if(NOT _heading)
  message(FATAL_ERROR "CHANGELOG.md has no section \"## [${PROJECT_VERSION}] - <date>\"")
endif()
string(REGEX REPLACE ".* - " "" TESSALOOM_RELEASE_DATE "${_heading}")

string(REGEX MATCH "^([0-9]+)-0?([0-9]+)-0?([0-9]+)$" _ "${TESSALOOM_RELEASE_DATE}")
set(_y ${CMAKE_MATCH_1})
set(_m ${CMAKE_MATCH_2})
set(_d ${CMAKE_MATCH_3})
# Sakamoto's day of the week, 0 for Sunday.
set(_offsets 0 3 2 5 0 3 5 1 4 6 2 4)
math(EXPR _index "${_m} - 1")
list(GET _offsets ${_index} _offset)
if(_m LESS 3)
  math(EXPR _y "${_y} - 1")
endif()
math(EXPR _weekday "(${_y} + ${_y} / 4 - ${_y} / 100 + ${_y} / 400 + ${_offset} + ${_d}) % 7")
set(_days Sun Mon Tue Wed Thu Fri Sat)
set(_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(GET _days ${_weekday} _day_name)
list(GET _months ${_index} _month_name)
string(REGEX REPLACE "^([0-9]+)-.*" "\\1" _year "${TESSALOOM_RELEASE_DATE}")
set(TESSALOOM_RELEASE_DATE_RFC2822
    "${_day_name}, ${_d} ${_month_name} ${_year} 12:00:00 +0000")

# A build of uncommitted changes (scripts/release --allow-dirty) is not the
# release it would become: its packages and downloads are named
# <version>+local. TESSALOOM_VERSION is the version they carry.
option(TESSALOOM_LOCAL_BUILD "A build of uncommitted changes, named <version>+local" OFF)
if(TESSALOOM_LOCAL_BUILD)
  set(TESSALOOM_VERSION ${PROJECT_VERSION}+local)
else()
  set(TESSALOOM_VERSION ${PROJECT_VERSION})
endif()
