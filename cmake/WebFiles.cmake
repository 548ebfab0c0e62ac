# Run after the page is linked (cmake -P): copies the web app's manifest,
# icons, the page's own script and style, and the licences the page links
# to beside tessaloom.html, the page again as index.html (so that it
# answers at its folder's address too), and writes its service worker,
# sw.js, with every file's SHA-256 and a build name of the version and the
# build's content hash.
#   -DWEB_DATA=<data/web> -DOUT=<folder of tessaloom.html> -DPROJECT_VERSION=<x.y.z>
#   -DLICENSE=<the project's> -DSDL2_LICENSE=<SDL2's> -DEMSCRIPTEN_LICENSE=<emscripten's>
set(app_files manifest.webmanifest icon-48.png icon-192.png icon-512.png page.js tessaloom.css)
foreach(file IN LISTS app_files)
  configure_file(${WEB_DATA}/${file} ${OUT}/${file} COPYONLY)
endforeach()
configure_file(${LICENSE} ${OUT}/LICENSE.txt COPYONLY)
configure_file(${SDL2_LICENSE} ${OUT}/LICENSE-SDL2.txt COPYONLY)
configure_file(${EMSCRIPTEN_LICENSE} ${OUT}/LICENSE-emscripten.txt COPYONLY)
list(APPEND app_files LICENSE.txt LICENSE-SDL2.txt LICENSE-emscripten.txt)

configure_file(${OUT}/tessaloom.html ${OUT}/index.html COPYONLY)
set(files tessaloom.html index.html tessaloom.js tessaloom.wasm ${app_files})
set(TESSALOOM_WEB_DIGESTS "")
set(all "")
foreach(file IN LISTS files)
  file(SHA256 ${OUT}/${file} digest)
  string(APPEND TESSALOOM_WEB_DIGESTS "  '${file}': '${digest}',\n")
  string(APPEND all "${digest}")
endforeach()
string(REGEX REPLACE ",\n$" "" TESSALOOM_WEB_DIGESTS "${TESSALOOM_WEB_DIGESTS}")
string(SHA256 hash "${all}")
string(SUBSTRING "${hash}" 0 16 TESSALOOM_BUILD_HASH)
configure_file(${WEB_DATA}/sw.js.in ${OUT}/sw.js @ONLY)
