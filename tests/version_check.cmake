# Every place that names the releases agrees with scripts/lib/changelog.py, the one
# reader of CHANGELOG.md and of project(VERSION): what the build made of the
# metainfo (every release, with its date), the manual page, the Debian
# changelog (every release, each dated on its day) and CPack's package
# version.
# cmake -DPYTHON=... -DSCRIPT=<scripts/lib/changelog.py> -DVERSION=<PROJECT_VERSION>
#       -DGENERATED=<build>/data -DMETAINFO=<file>
#       -DCPACK_CONFIG=<build>/CPackConfig.cmake -P version_check.cmake
set(problems "")
macro(expect what actual expected)
  if(NOT "${actual}" STREQUAL "${expected}")
    string(APPEND problems "\n  ${what}: \"${actual}\", not \"${expected}\"")
  endif()
endmacro()

function(changelog out)
  execute_process(COMMAND ${PYTHON} ${SCRIPT} ${ARGN} RESULT_VARIABLE result
    OUTPUT_VARIABLE output ERROR_VARIABLE error OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "scripts/lib/changelog.py ${ARGN}: ${error}")
  endif()
  set(${out} "${output}" PARENT_SCOPE)
endfunction()
changelog(version version)
expect("the version scripts/lib/changelog.py reads" "${version}" "${VERSION}")
changelog(date date)
changelog(releases releases)
string(REPLACE "\n" ";" releases "${releases}")

# Each release as "VERSION DATE", newest first, from the metainfo and from
# the Debian changelog.
file(READ ${METAINFO} metainfo)
string(REGEX MATCHALL "<release version=\"[^\"]*\" date=\"[^\"]*\"" found "${metainfo}")
set(metainfo_releases "")
foreach(release IN LISTS found)
  string(REGEX REPLACE "^<release version=\"([^\"]*)\" date=\"([^\"]*)\"$" "\\1 \\2" release "${release}")
  list(APPEND metainfo_releases "${release}")
endforeach()
expect("metainfo's releases" "${metainfo_releases}" "${releases}")

file(STRINGS ${GENERATED}/tessaloom.1 th REGEX "^\\.TH ")
expect("manual page's title line" "${th}"
       ".TH TESSALOOM 1 ${date} \"Tessaloom ${VERSION}\" \"User Commands\"")

file(STRINGS ${GENERATED}/changelog debian REGEX "^(tessaloom \\(| -- )")
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
set(debian_releases "")
foreach(line IN LISTS debian)
  if(line MATCHES "^tessaloom \\(([^)]*)\\) unstable; urgency=medium$")
    set(entry_version "${CMAKE_MATCH_1}")
  elseif(line MATCHES "  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) [0-9:]+ \\+0000$")
    set(day ${CMAKE_MATCH_1})
    list(FIND months ${CMAKE_MATCH_2} month)
    math(EXPR month "${month} + 1")
    foreach(part day month)
      if(${part} LESS 10)
        set(${part} 0${${part}})
      endif()
    endforeach()
    list(APPEND debian_releases "${entry_version} ${CMAKE_MATCH_3}-${month}-${day}")
  endif()
endforeach()
expect("Debian changelog's releases" "${debian_releases}" "${releases}")

include(${CPACK_CONFIG})
expect("CPack's package version" "${CPACK_PACKAGE_VERSION}" "${VERSION}")

if(problems)
  message(FATAL_ERROR "the releases are named differently:${problems}")
endif()
list(LENGTH releases count)
message(STATUS "${VERSION} of ${date} everywhere, and all ${count} releases")
