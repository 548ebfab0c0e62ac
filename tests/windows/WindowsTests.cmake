# The built tessaloom.exe under Wine in an X server, driven from the host:
# the window helpers and the child-process runner are the Linux ones, so
# these tests are a small native project built beside the Windows build.
include(ExternalProject)
ExternalProject_Add(host_tests
  SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}
  BINARY_DIR ${CMAKE_CURRENT_BINARY_DIR}/host
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
    -DTESSALOOM_WERROR=${TESSALOOM_WERROR}
    -DPROGRAM=$<TARGET_FILE:tessaloom>
    -DCONSOLE_PARENT=$<TARGET_FILE:console_parent>
    -DPROGRAM_RUNNER=${TESSALOOM_WINE}
    -DINSTALLER=${CMAKE_CURRENT_BINARY_DIR}/installer/tessaloom-${PROJECT_VERSION}-win64-setup.exe
    -DVERSION=${PROJECT_VERSION}
    # What CPack put in the installer, to compare an installation with.
    -DSTAGED=${CMAKE_CURRENT_BINARY_DIR}/installer/_CPack_Packages/win64/NSIS/tessaloom-${PROJECT_VERSION}-win64-setup
  BUILD_ALWAYS ON
  INSTALL_COMMAND "")
add_dependencies(host_tests tessaloom console_parent)

# Not targets of this build, so CTest runs them as they are, not under Wine.
set(host ${CMAKE_CURRENT_BINARY_DIR}/host/windows_program_tests)
foreach(name
    WindowsProgram.ShowsTheFieldAndEndsOnACloseRequest
    WindowsProgram.UnknownVideoDriverPrintsTheErrorLineAndExits1
    WindowsProgram.StartedFromAConsoleJoinsIt)
  add_test(NAME ${name} COMMAND ${host} --gtest_filter=${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT 300)
endforeach()

add_test(NAME Package.Zip COMMAND ${CMAKE_COMMAND}
  -DCPACK=${CMAKE_CPACK_COMMAND} -DCONFIG=${PROJECT_BINARY_DIR}/CPackConfig.cmake
  -DOUT=${CMAKE_CURRENT_BINARY_DIR}/zip -DNAME=tessaloom-${PROJECT_VERSION}-win64
  -DOBJDUMP=${CMAKE_OBJDUMP} -DWINDRES=${CMAKE_RC_COMPILER} -DVERSION=${PROJECT_VERSION}
  -P ${CMAKE_CURRENT_LIST_DIR}/check_zip.cmake)

# The installer made by CPack (NSIS), then installed, started and removed
# under Wine by the host's test.
add_test(NAME Package.Installer COMMAND ${CMAKE_CPACK_COMMAND} -G NSIS
  --config ${PROJECT_BINARY_DIR}/CPackConfig.cmake -B ${CMAKE_CURRENT_BINARY_DIR}/installer)
set_tests_properties(Package.Installer PROPERTIES FIXTURES_SETUP installer TIMEOUT 300)
add_test(NAME WindowsInstaller.InstallsStartsAndUninstallsSilently
  COMMAND ${host} --gtest_filter=WindowsInstaller.InstallsStartsAndUninstallsSilently)
set_tests_properties(WindowsInstaller.InstallsStartsAndUninstallsSilently PROPERTIES
  FIXTURES_REQUIRED installer TIMEOUT 600 RUN_SERIAL ON)

# with-wine and wine-run themselves: programs that fail on purpose (a test
# that writes through a null pointer, a program that ends before
# GoogleTest's first line, one whose DLL is missing) fail at once with
# their cause in the output; and nothing of Wine outlives with-wine when it
# is killed outright.
add_executable(planted_tests windows/planted_test.cpp)
target_link_libraries(planted_tests PRIVATE GTest::gtest_main tessaloom_options)
add_library(planted_dll SHARED windows/planted_dll.cpp)
set_target_properties(planted_dll PROPERTIES PREFIX ""
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/out-of-the-way)
add_executable(planted_needs_dll windows/planted_needs_dll.cpp)
target_link_libraries(planted_needs_dll PRIVATE planted_dll tessaloom_options)
set(check ${CMAKE_CURRENT_LIST_DIR}/with-wine-check)
add_test(NAME WithWine.PlantedFailuresShowTheirCause COMMAND ${check} planted
  ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:planted_tests>
  $<TARGET_FILE:planted_needs_dll>)
add_test(NAME WithWine.RetriesOnlyWinesOwnStartFailure COMMAND ${check} retry
  ${CMAKE_CURRENT_LIST_DIR}/wine-run ${CMAKE_CURRENT_BINARY_DIR}/retry)
set_tests_properties(WithWine.RetriesOnlyWinesOwnStartFailure PROPERTIES TIMEOUT 60)
add_test(NAME WithWine.NothingOutlivesItWhenKilled COMMAND ${check} killed
  ${CMAKE_CURRENT_LIST_DIR}/with-wine ${CMAKE_CURRENT_BINARY_DIR}/killed)
set_tests_properties(WithWine.PlantedFailuresShowTheirCause PROPERTIES
  TIMEOUT 300 SKIP_RETURN_CODE 77)
set_tests_properties(WithWine.NothingOutlivesItWhenKilled PROPERTIES TIMEOUT 600)
