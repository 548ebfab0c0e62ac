# The download: cpack's zip holds the program, SDL2.dll, both licences and
# the read-me in one folder, and the program is a GUI-subsystem executable
# with its icon and version details (the project's version); it and
# SDL2.dll import no DLL but those on the list below.
# cmake -DCPACK=... -DCONFIG=... -DOUT=... -DNAME=... -DOBJDUMP=...
#       -DWINDRES=... -DVERSION=... -P check_zip.cmake
cmake_minimum_required(VERSION 3.18)
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${CPACK} -G ZIP --config ${CONFIG} -B ${OUT}
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cpack failed")
endif()
set(zip ${OUT}/${NAME}.zip)
if(NOT EXISTS ${zip})
  message(FATAL_ERROR "no ${zip}")
endif()
file(SIZE ${zip} size)
message(STATUS "${NAME}.zip: ${size} bytes")

file(ARCHIVE_EXTRACT INPUT ${zip} DESTINATION ${OUT}/unpacked)
file(GLOB_RECURSE files RELATIVE ${OUT}/unpacked ${OUT}/unpacked/*)
list(SORT files)
set(expected LICENSE-SDL2.txt LICENSE-mingw-w64.txt LICENSE.txt README.txt
  SDL2.dll tessaloom.exe)
list(TRANSFORM expected PREPEND ${NAME}/)
if(NOT files STREQUAL expected)
  message(FATAL_ERROR "zip holds\n  ${files}\nnot\n  ${expected}")
endif()
# The runtime linked into the program, with its notices.
file(READ ${OUT}/unpacked/${NAME}/LICENSE-mingw-w64.txt notices)
foreach(part "mingw-w64-crt/" "mingw-w64-libraries/winpthreads/")
  string(FIND "${notices}" "${part}" at)
  if(at LESS 0)
    message(FATAL_ERROR "LICENSE-mingw-w64.txt has no notice for ${part}")
  endif()
endforeach()

execute_process(COMMAND ${OBJDUMP} -p ${OUT}/unpacked/${NAME}/tessaloom.exe
  OUTPUT_VARIABLE headers RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "objdump failed")
endif()
if(NOT headers MATCHES "Subsystem[\t ]+00000002")
  message(FATAL_ERROR "tessaloom.exe is not a GUI-subsystem program")
endif()
# Resource types, at the top level of the resource tree: 0x0e a group of
# icons (the one Explorer shows), 0x10 version details.
foreach(type 00000e 000010)
  if(NOT headers MATCHES "\n[0-9a-f]+   Entry: ID: 0x${type},")
    message(FATAL_ERROR "tessaloom.exe has no resource of type 0x${type}")
  endif()
endforeach()
# What the program and SDL2.dll may import: each other's DLL and the
# Windows DLLs they import today (as objdump -p lists them). The MinGW
# runtimes (libstdc++-6.dll, libgcc_s_seh-1.dll, libwinpthread-1.dll) are
# linked in, and any other DLL would be missing from the zip: a new import
# must be added here knowingly.
set(windows_dlls advapi32.dll gdi32.dll imm32.dll kernel32.dll msvcrt.dll
  ole32.dll oleaut32.dll setupapi.dll shell32.dll user32.dll version.dll
  winmm.dll)
foreach(binary tessaloom.exe SDL2.dll)
  if(binary STREQUAL "tessaloom.exe")
    set(allowed sdl2.dll ${windows_dlls})
    set(info "${headers}")
  else()
    set(allowed ${windows_dlls})
    execute_process(COMMAND ${OBJDUMP} -p ${OUT}/unpacked/${NAME}/${binary}
      OUTPUT_VARIABLE info RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "objdump failed on ${binary}")
    endif()
  endif()
  string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${info}")
  list(TRANSFORM imports REPLACE "DLL Name: " "")
  message(STATUS "${binary} imports: ${imports}")
  if(NOT imports)
    message(FATAL_ERROR "objdump shows no import of ${binary}")
  endif()
  foreach(import IN LISTS imports)
    string(TOLOWER "${import}" dll)
    if(NOT dll IN_LIST allowed)
      message(FATAL_ERROR "${binary} imports ${import}, which is neither in the zip "
        "nor one of the Windows DLLs it may use (${allowed})")
    endif()
  endforeach()
endforeach()

# The version details, read back out of the executable.
execute_process(COMMAND ${WINDRES} -i ${OUT}/unpacked/${NAME}/tessaloom.exe -O rc
  OUTPUT_VARIABLE resources RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "windres could not read the resources")
endif()
string(REPLACE "." ", " numbers "${VERSION}")
foreach(line "FILEVERSION ${numbers}, 0" "PRODUCTVERSION ${numbers}, 0"
             "VALUE \"FileVersion\", \"${VERSION}\"" "VALUE \"ProductVersion\", \"${VERSION}\"")
  string(FIND "${resources}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "tessaloom.exe's version details lack ${line}:\n${resources}")
  endif()
endforeach()
