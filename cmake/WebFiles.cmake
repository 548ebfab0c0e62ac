# The web page's files, in one list. Included by src/CMakeLists.txt, it
# only names them, for install(); run after the page is linked (cmake -P),
# it copies the web app's manifest, icons, the page's own script and style,
# and the licences the page links to beside tessaloom.html, the page again
# as index.html (so that it answers at its folder's address too), and
# writes its service worker, sw.js, with every file's SHA-256 and a build
# name of the version and the build's content hash.
#   -DWEB_DATA=<data/web> -DOUT=<folder of tessaloom.html> -DPROJECT_VERSION=<x.y.z>
#   -DLICENSE=<the project's> -DSDL2_LICENSE=<SDL2's> -DEMSCRIPTEN_LICENSE=<emscripten's>

# Copied as they are from data/web.
set(TESSALOOM_WEB_DATA manifest.webmanifest icon-48.png icon-192.png icon-512.png page.js tessaloom.css)
# Every file the service worker keeps, by its digest: the page, the linked
# program, the data and the licences.
set(TESSALOOM_WEB_FILES tessaloom.html index.html tessaloom.js tessaloom.wasm ${TESSALOOM_WEB_DATA}
  LICENSE.txt LICENSE-SDL2.txt LICENSE-emscripten.txt)
# The page's folder as it is served: those and the worker itself.
set(TESSALOOM_WEB_SERVED ${TESSALOOM_WEB_FILES} sw.js)
if(NOT CMAKE_SCRIPT_MODE_FILE)
  return()
endif()

foreach(file IN LISTS TESSALOOM_WEB_DATA)
  configure_file(${WEB_DATA}/${file} ${OUT}/${file} COPYONLY)
endforeach()
configure_file(${LICENSE} ${OUT}/LICENSE.txt COPYONLY)
configure_file(${SDL2_LICENSE} ${OUT}/LICENSE-SDL2.txt COPYONLY)
configure_file(${EMSCRIPTEN_LICENSE} ${OUT}/LICENSE-emscripten.txt COPYONLY)
configure_file(${OUT}/tessaloom.html ${OUT}/index.html COPYONLY)

set(TESSALOOM_WEB_DIGESTS "")
set(all "")
foreach(file IN LISTS TESSALOOM_WEB_FILES)
  file(SHA256 ${OUT}/${file} digest)
  string(APPEND TESSALOOM_WEB_DIGESTS "  '${file}': '${digest}',\n")
  string(APPEND all "${digest}")
endforeach()
string(REGEX REPLACE ",\n$" "" TESSALOOM_WEB_DIGESTS "${TESSALOOM_WEB_DIGESTS}")
string(SHA256 hash "${all}")
string(SUBSTRING "${hash}" 0 16 TESSALOOM_BUILD_HASH)
configure_file(${WEB_DATA}/sw.js.in ${OUT}/sw.js @ONLY)
