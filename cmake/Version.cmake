# The release that this version is: its date from the section of
# CHANGELOG.md for PROJECT_VERSION, which must exist, so the version in
# project() is the one place a release is named and everything else
# follows it. Sets TESSALOOM_RELEASE_DATE (YYYY-MM-DD).
file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG.md _heading
     REGEX "^## \\[${PROJECT_VERSION}\\] - [0-9]+-[0-9]+-[0-9]+$")
if(NOT _heading)
  message(FATAL_ERROR "CHANGELOG.md has no section \"## [${PROJECT_VERSION}] - <date>\"")
endif()
string(REGEX REPLACE ".* - " "" TESSALOOM_RELEASE_DATE "${_heading}")

# A build of uncommitted changes (scripts/release --allow-dirty) is not the
# release it would become: its packages and downloads are named
# <version>+local. TESSALOOM_VERSION is the version they carry.
option(TESSALOOM_LOCAL_BUILD "A build of uncommitted changes, named <version>+local" OFF)
if(TESSALOOM_LOCAL_BUILD)
  set(TESSALOOM_VERSION ${PROJECT_VERSION}+local)
else()
  set(TESSALOOM_VERSION ${PROJECT_VERSION})
endif()
