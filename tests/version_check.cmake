# Every place that names the release agrees with project(VERSION): the
# newest section of CHANGELOG.md, and what the build made of the metainfo,
# the manual page, the Debian changelog and CPack's package version.
# cmake -DVERSION=... -DCHANGELOG=... -DGENERATED=<build>/data -DMETAINFO=<file>
#       -DCPACK_CONFIG=<build>/CPackConfig.cmake -P version_check.cmake
set(problems "")
macro(expect what actual expected)
  if(NOT "${actual}" STREQUAL "${expected}")
    string(APPEND problems "\n  ${what}: \"${actual}\", not \"${expected}\"")
  endif()
endmacro()

file(STRINGS ${CHANGELOG} releases REGEX "^## \\[[0-9]+\\.[0-9]+\\.[0-9]+\\] - ")
list(GET releases 0 newest)
string(REGEX REPLACE "^## \\[([^]]+)\\] - (.*)$" "\\1" changelog_version "${newest}")
string(REGEX REPLACE "^## \\[([^]]+)\\] - (.*)$" "\\2" date "${newest}")
expect("newest release in CHANGELOG.md" "${changelog_version}" "${VERSION}")

file(READ ${METAINFO} metainfo)
string(REGEX MATCH "<release version=\"[^\"]*\" date=\"[^\"]*\"" release "${metainfo}")
expect("metainfo's newest release" "${release}"
       "<release version=\"${VERSION}\" date=\"${date}\"")

file(STRINGS ${GENERATED}/tessaloom.1 th REGEX "^\\.TH ")
expect("manual page's title line" "${th}"
       ".TH TESSALOOM 1 ${date} \"Tessaloom ${VERSION}\" \"User Commands\"")

file(STRINGS ${GENERATED}/changelog debian)
list(GET debian 0 first)
expect("Debian changelog's first line" "${first}"
       "tessaloom (${VERSION}) unstable; urgency=medium")
string(REGEX MATCH "  [A-Z][a-z][a-z], [0-9]+ [A-Z][a-z][a-z] [0-9]+ " trailer "${debian}")
string(REGEX REPLACE "^([0-9]+)-0?([0-9]+)-0?([0-9]+)$" "\\1;\\2;\\3" ymd "${date}")
list(GET ymd 0 year)
list(GET ymd 1 month)
list(GET ymd 2 day)
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
math(EXPR index "${month} - 1")
list(GET months ${index} month_name)
string(REGEX REPLACE "^  [A-Z][a-z][a-z], " "" trailer_date "${trailer}")
expect("Debian changelog's date" "${trailer_date}" "${day} ${month_name} ${year} ")

include(${CPACK_CONFIG})
expect("CPack's package version" "${CPACK_PACKAGE_VERSION}" "${VERSION}")

if(problems)
  message(FATAL_ERROR "the release is named differently:${problems}")
endif()
message(STATUS "${VERSION} of ${date} everywhere")
