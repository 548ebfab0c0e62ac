# Install rules beyond the executable, and CPack: on Linux a Debian package
# with the desktop entry, icons, AppStream metainfo, manual page and
# copyright; on Windows a zip to unpack and double-click, and an installer.
include(GNUInstallDirs)

set(TESSALOOM_APP_ID io.github.tessaloom.Tessaloom)
set(TESSALOOM_HOMEPAGE "https://github.com/tessaloom/tessaloom" CACHE STRING
    "The project's home page, named in the package and the metainfo")
set(TESSALOOM_MAINTAINER
    "The Tessaloom developers <tessaloom@users.noreply.github.com>" CACHE STRING
    "Maintainer of the Debian package")
set(TESSALOOM_SCREENSHOT_URL "${TESSALOOM_HOMEPAGE}/raw/main/docs/screenshot.png")

set(CPACK_PACKAGE_NAME tessaloom)
set(CPACK_PACKAGE_VENDOR "The Tessaloom developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Gray-Scott reaction-diffusion pattern growing live")
set(CPACK_PACKAGE_HOMEPAGE_URL "${TESSALOOM_HOMEPAGE}")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_STRIP_FILES ON)

if(UNIX AND NOT APPLE AND NOT EMSCRIPTEN)
  set(data ${PROJECT_SOURCE_DIR}/data)
  set(generated ${PROJECT_BINARY_DIR}/data)

  install(FILES ${data}/${TESSALOOM_APP_ID}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  foreach(size 48 64 128 256)
    install(FILES ${data}/icons/hicolor/${size}x${size}/apps/${TESSALOOM_APP_ID}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()

  configure_file(${data}/${TESSALOOM_APP_ID}.metainfo.xml.in
                 ${generated}/${TESSALOOM_APP_ID}.metainfo.xml @ONLY)
  install(FILES ${generated}/${TESSALOOM_APP_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

  configure_file(${data}/copyright ${generated}/copyright @ONLY)
  install(FILES ${generated}/copyright
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tessaloom)

  # The manual page and the changelog go in gzipped, without a time stamp
  # (-n), so the same sources make the same package.
  find_program(GZIP_EXECUTABLE gzip REQUIRED)
  foreach(name tessaloom.1 changelog)
    configure_file(${data}/${name} ${generated}/${name} @ONLY)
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

  set(CPACK_GENERATOR DEB)
  set(TESSALOOM_DEB ON)  # CPack's module overwrites CPACK_GENERATOR
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TESSALOOM_MAINTAINER}")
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
  configure_file(${PROJECT_SOURCE_DIR}/data/README-windows.txt
                 ${PROJECT_BINARY_DIR}/data/README.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${PROJECT_BINARY_DIR}/data/README.txt DESTINATION .)
  set(CPACK_GENERATOR ZIP NSIS)
  set(CPACK_PACKAGE_FILE_NAME tessaloom-${PROJECT_VERSION}-win64)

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
  set(CPACK_NSIS_URL_INFO_ABOUT "${TESSALOOM_HOMEPAGE}")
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
    "  set(CPACK_PACKAGE_FILE_NAME tessaloom-${PROJECT_VERSION}-win64-setup)\n"
    "endif()\n")
endif()

include(CPack)
