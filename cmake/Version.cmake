# The release that this version is. scripts/lib/changelog.py is the one reader of
# CHANGELOG.md and of the version in project(): it refuses a changelog it
# cannot read, or one without a section for this version as its newest, and
# configure stops with its message (file:line: what is wrong). The version
# and the date come from the release headings alone; the notes that
# Packaging.cmake makes need cmark too.
find_package(Python3 3.7 COMPONENTS Interpreter)
if(NOT Python3_Interpreter_FOUND)
  message(FATAL_ERROR "Python 3.7 or newer reads CHANGELOG.md for the build "
    "(scripts/lib/changelog.py): install it (scripts/install-deps run does)")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/scripts/lib/changelog.py)

# tessaloom_changelog(OUT ARGS...): what scripts/lib/changelog.py ARGS prints.
function(tessaloom_changelog out)
  execute_process(COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/lib/changelog.py ${ARGN}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE error)
  if(NOT result EQUAL 0)
    string(STRIP "${error}" error)
    message(FATAL_ERROR "${error}")
  endif()
  set(${out} "${output}" PARENT_SCOPE)
endfunction()

# A build of uncommitted changes (scripts/release --allow-dirty) is not the
# release it would become: its packages and downloads are named
# <version>+local. TESSALOOM_VERSION is the version they carry.
option(TESSALOOM_LOCAL_BUILD "A build of uncommitted changes, named <version>+local" OFF)
set(TESSALOOM_CHANGELOG_LOCAL "")
if(TESSALOOM_LOCAL_BUILD)
  set(TESSALOOM_CHANGELOG_LOCAL --local)
endif()
tessaloom_changelog(TESSALOOM_VERSION version ${TESSALOOM_CHANGELOG_LOCAL})
string(STRIP "${TESSALOOM_VERSION}" TESSALOOM_VERSION)
# project() is read by the script too; the two must agree.
if(NOT TESSALOOM_VERSION MATCHES "^${PROJECT_VERSION}(\\+local)?$")
  message(FATAL_ERROR "scripts/lib/changelog.py reads version ${TESSALOOM_VERSION} in "
    "CMakeLists.txt, but project() says ${PROJECT_VERSION}")
endif()
# TESSALOOM_RELEASE_DATE: YYYY-MM-DD.
tessaloom_changelog(TESSALOOM_RELEASE_DATE date)
string(STRIP "${TESSALOOM_RELEASE_DATE}" TESSALOOM_RELEASE_DATE)
