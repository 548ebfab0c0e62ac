# The page installed as the web zip holds it, into a fresh folder, and
# every file its service worker keeps is there: a file the worker lists but
# install() leaves out would make the offline install of a release fail.
# cmake -DBUILD=<build folder> -DOUT=<folder> -P install_page.cmake
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${OUT}
  OUTPUT_QUIET RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cmake --install ${BUILD} failed")
endif()
file(READ ${OUT}/sw.js sw)
string(REGEX MATCHALL "\n  '[^']+': '" listed "${sw}")
if(NOT listed)
  message(FATAL_ERROR "the service worker lists no files")
endif()
foreach(entry IN LISTS listed)
  string(REGEX REPLACE "\n  '([^']+)': '" "\\1" file "${entry}")
  if(NOT EXISTS ${OUT}/${file})
    message(FATAL_ERROR "the service worker keeps ${file}, which the install leaves out")
  endif()
endforeach()
list(LENGTH listed count)
message(STATUS "installed in ${OUT}, with the ${count} files the service worker keeps")
