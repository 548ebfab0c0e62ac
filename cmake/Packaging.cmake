# Install rules beyond the executable, and CPack: on Linux a Debian package
# with the desktop entry, icons, AppStream metainfo, manual page and
# copyright; on Windows a zip to unpack and double-click, and an installer.
include(GNUInstallDirs)

# The app ID names the desktop entry, the icons and the metainfo, and is
# how menus and software centers know the program (docs/building.md says
# what changing it costs). Reverse DNS, as the freedesktop rules ask: two
# or more parts of letters, digits, _ and -, none starting with a digit.
set(TESSALOOM_APP_ID io.github.tessaloom.Tessaloom CACHE STRING
    "The app ID, in reverse DNS of the project's home: the desktop entry's, the icons' and the metainfo's name")
if(NOT TESSALOOM_APP_ID MATCHES "^[A-Za-z_-][A-Za-z0-9_-]*(\\.[A-Za-z_-][A-Za-z0-9_-]*)+$"
   OR TESSALOOM_APP_ID MATCHES "^.{256}")
  message(FATAL_ERROR "TESSALOOM_APP_ID \"${TESSALOOM_APP_ID}\" is not an app ID: "
    "it must be reverse DNS, such as org.example.Tessaloom (two or more parts "
    "of letters, digits, _ and -, none starting with a digit)")
endif()
# The developer's ID in the metainfo: the app ID without its last part.
string(REGEX REPLACE "\\.[^.]*$" "" TESSALOOM_DEVELOPER_ID "${TESSALOOM_APP_ID}")
# Where the project lives, each one setting, named by every file that needs
# it. The project has no public address yet, so each is empty unless given
# (cmake -D...=...): fields that may be left out are, and the one the
# Debian package must have says plainly that it is unset.
set(TESSALOOM_HOMEPAGE "" CACHE STRING
    "The project's home page (an https:// address): the packages' home page, the metainfo's, the Windows read-me's and the installer's link")
set(TESSALOOM_SOURCE_URL "" CACHE STRING
    "Where the source can be had (a repository's address): the Debian copyright file's Source and the metainfo's source link")
set(TESSALOOM_MAINTAINER "" CACHE STRING
    "Maintainer of the Debian package, as \"Name <address>\"")
set(TESSALOOM_SCREENSHOT_URL "" CACHE STRING
    "Address of docs/screenshot.png as published, for the metainfo")
if(TESSALOOM_MAINTAINER)
  set(TESSALOOM_DEB_MAINTAINER "${TESSALOOM_MAINTAINER}")
else()
  set(TESSALOOM_DEB_MAINTAINER "TESSALOOM_MAINTAINER unset <unset@invalid>")
endif()
# The optional lines of the generated files: each whole line, or nothing.
set(TESSALOOM_METAINFO_LINKS "")
if(TESSALOOM_HOMEPAGE)
  string(APPEND TESSALOOM_METAINFO_LINKS "\n  <url type=\"homepage\">${TESSALOOM_HOMEPAGE}</url>")
endif()
if(TESSALOOM_SOURCE_URL)
  string(APPEND TESSALOOM_METAINFO_LINKS "\n  <url type=\"vcs-browser\">${TESSALOOM_SOURCE_URL}</url>")
endif()
set(TESSALOOM_METAINFO_SCREENSHOTS "")
if(TESSALOOM_SCREENSHOT_URL)
  set(TESSALOOM_METAINFO_SCREENSHOTS "
  <screenshots>
    <screenshot type=\"default\">
      <caption>A pattern after about twenty seconds</caption>
      <image>${TESSALOOM_SCREENSHOT_URL}</image>
    </screenshot>
  </screenshots>")
endif()
set(TESSALOOM_COPYRIGHT_SOURCE "")
if(TESSALOOM_SOURCE_URL)
  set(TESSALOOM_COPYRIGHT_SOURCE "\nSource: ${TESSALOOM_SOURCE_URL}")
endif()
set(TESSALOOM_README_HOMEPAGE "")
if(TESSALOOM_HOMEPAGE)
  set(TESSALOOM_README_HOMEPAGE "\nHome page: ${TESSALOOM_HOMEPAGE}")
endif()

set(CPACK_PACKAGE_NAME tessaloom)
set(CPACK_PACKAGE_VERSION ${TESSALOOM_VERSION})
set(CPACK_PACKAGE_VENDOR "The Tessaloom developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Gray-Scott reaction-diffusion pattern growing live")
if(TESSALOOM_HOMEPAGE)
  set(CPACK_PACKAGE_HOMEPAGE_URL "${TESSALOOM_HOMEPAGE}")
endif()
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_STRIP_FILES ON)

if(UNIX AND NOT APPLE AND NOT EMSCRIPTEN)
  set(data ${PROJECT_SOURCE_DIR}/data)
  set(generated ${PROJECT_BINARY_DIR}/data)

  configure_file(${data}/tessaloom.desktop.in
                 ${generated}/${TESSALOOM_APP_ID}.desktop @ONLY)
  install(FILES ${generated}/${TESSALOOM_APP_ID}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  foreach(size 48 64 128 256)
    install(FILES ${data}/icons/hicolor/${size}x${size}/apps/tessaloom.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${TESSALOOM_APP_ID}.png)
  endforeach()

  # Every release, each with its notes.
  tessaloom_changelog(TESSALOOM_METAINFO_RELEASES metainfo)
  string(STRIP "${TESSALOOM_METAINFO_RELEASES}" TESSALOOM_METAINFO_RELEASES)
  configure_file(${data}/tessaloom.metainfo.xml.in
                 ${generated}/${TESSALOOM_APP_ID}.metainfo.xml @ONLY)
  install(FILES ${generated}/${TESSALOOM_APP_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

  configure_file(${data}/copyright ${generated}/copyright @ONLY)
  install(FILES ${generated}/copyright
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tessaloom)

  # The manual page and the changelog go in gzipped, without a time stamp
  # (-n), so the same sources make the same package.
  find_program(GZIP_EXECUTABLE gzip REQUIRED)
  configure_file(${data}/tessaloom.1 ${generated}/tessaloom.1 @ONLY)
  tessaloom_changelog(debian_changelog debian
    --maintainer "${TESSALOOM_DEB_MAINTAINER}" ${TESSALOOM_CHANGELOG_LOCAL})
  file(WRITE ${generated}/changelog "${debian_changelog}")
  foreach(name tessaloom.1 changelog)
    add_custom_command(OUTPUT ${generated}/${name}.gz
      COMMAND ${GZIP_EXECUTABLE} -9nkf ${generated}/${name}
      DEPENDS ${generated}/${name} VERBATIM)
  endforeach()
  add_custom_target(tessaloom_docs ALL
    DEPENDS ${generated}/tessaloom.1.gz ${generated}/changelog.gz)
  install(FILES ${generated}/tessaloom.1.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${generated}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tessaloom)

  # Every folder the package holds, made rwxr-xr-x before CPack installs.
  set(CPACK_TESSALOOM_FOLDERS ${CMAKE_INSTALL_BINDIR}
    ${CMAKE_INSTALL_DATADIR}/applications ${CMAKE_INSTALL_DATADIR}/metainfo
    ${CMAKE_INSTALL_DATADIR}/doc/tessaloom ${CMAKE_INSTALL_MANDIR}/man1)
  foreach(size 48 64 128 256)
    list(APPEND CPACK_TESSALOOM_FOLDERS
      ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  set(CPACK_INSTALL_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/PackageFolders.cmake)

  set(CPACK_GENERATOR DEB)
  set(TESSALOOM_DEB ON)  # CPack's module overwrites CPACK_GENERATOR
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TESSALOOM_DEB_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_SECTION science)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # CPack puts the summary first and indents these lines itself.
  set(CPACK_PACKAGE_DESCRIPTION
"Tessaloom runs the Gray-Scott model of two reacting and diffusing
chemicals on a 400 x 400 grid whose opposite edges meet, and shows it live
in a window, one pixel per cell: the chemical U in red and V in blue.
Fifteen random squares of V are dropped into a uniform field at start; the
pattern then grows as fast as the machine computes and draws.")
  # The SDL2 runtime that the binary links, as dpkg-shlibdeps finds it.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
elseif(WIN32)
  # A folder to unpack anywhere: the program, SDL2.dll, the licences and a
  # read-me.
  install(IMPORTED_RUNTIME_ARTIFACTS SDL2::SDL2 RUNTIME DESTINATION .)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
  find_file(TESSALOOM_SDL2_LICENSE LICENSE.txt
    PATHS ${SDL2_DIR}/../../../share/licenses/SDL2 NO_DEFAULT_PATH REQUIRED)
  install(FILES ${TESSALOOM_SDL2_LICENSE} DESTINATION . RENAME LICENSE-SDL2.txt)
  # The program carries MinGW-w64's runtime and winpthreads, linked in, whose
  # licences ask for their notices to go with it (GCC's own runtime
  # libraries ask nothing of a program built with them).
  find_file(TESSALOOM_MINGW_LICENSE copyright
    PATHS /usr/share/doc/mingw-w64-x86-64-dev /usr/share/doc/mingw-w64-common
    NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT TESSALOOM_MINGW_LICENSE)
    message(FATAL_ERROR "MinGW-w64's licences were not found: set "
      "TESSALOOM_MINGW_LICENSE to the file that holds them (the copyright "
      "file of the runtime's and winpthreads' package)")
  endif()
  install(FILES ${TESSALOOM_MINGW_LICENSE} DESTINATION . RENAME LICENSE-mingw-w64.txt)
  configure_file(${PROJECT_SOURCE_DIR}/data/README-windows.txt
                 ${PROJECT_BINARY_DIR}/data/README.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${PROJECT_BINARY_DIR}/data/README.txt DESTINATION .)
  set(CPACK_GENERATOR ZIP NSIS)
  set(CPACK_PACKAGE_FILE_NAME tessaloom-${TESSALOOM_VERSION}-win64)

  # The installer (NSIS, whose makensis runs on Linux): for every user of
  # the machine under Program Files, a Start-menu shortcut, and an entry
  # in Windows' list of programs to remove. Its file name is set in the
  # per-generator file, as the zip's must stay as it is.
  set(CPACK_PACKAGE_INSTALL_DIRECTORY Tessaloom)
  set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Tessaloom)
  set(CPACK_PACKAGE_EXECUTABLES tessaloom Tessaloom)
  set(CPACK_NSIS_PACKAGE_NAME Tessaloom)
  set(CPACK_NSIS_DISPLAY_NAME Tessaloom)
  set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
  set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
  set(CPACK_NSIS_INSTALLED_ICON_NAME tessaloom.exe)
  set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/data/tessaloom.ico)
  set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/data/tessaloom.ico)
  if(TESSALOOM_HOMEPAGE)
    set(CPACK_NSIS_URL_INFO_ABOUT "${TESSALOOM_HOMEPAGE}")
  endif()
  set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
  # A 64-bit installer for the 64-bit program: its registry entry lands in
  # Windows' own view, and it runs where 32-bit programs cannot.
  set(CPACK_NSIS_DEFINES "Target amd64-unicode")
  # No file times in the installer, so the same files make the same bytes.
  set(CPACK_NSIS_EXTRA_PREINSTALL_COMMANDS "SetDateSave off")
  # CPack's uninstaller removes the installer's own key but leaves the
  # vendor's key above it, empty. (Verbatim: these NSIS lines go into
  # CPack's configuration as they stand.)
  set(CPACK_VERBATIM_VARIABLES ON)
  set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS
    "DeleteRegKey SHCTX \"Software\\${CPACK_PACKAGE_VENDOR}\\Tessaloom\"
  DeleteRegKey /ifempty SHCTX \"Software\\${CPACK_PACKAGE_VENDOR}\"")
  set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackOptions.cmake)
  file(WRITE ${CPACK_PROJECT_CONFIG_FILE}
    "if(CPACK_GENERATOR STREQUAL \"NSIS\")\n"
    "  set(CPACK_PACKAGE_FILE_NAME tessaloom-${TESSALOOM_VERSION}-win64-setup)\n"
    "endif()\n")
endif()

include(CPack)
