# Warnings, optimisation and sanitizers for every target of the project,
# through the interface target tessaloom_options.
add_library(tessaloom_options INTERFACE)

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  target_compile_options(tessaloom_options INTERFACE -Wall -Wextra -Wpedantic
    # The same bits on every code path, AVX2 clone or not.
    -ffp-contract=off)
  if(TESSALOOM_WERROR)
    target_compile_options(tessaloom_options INTERFACE -Werror)
  endif()
  if(TESSALOOM_NATIVE)
    target_compile_options(tessaloom_options INTERFACE -march=native)
  endif()
  if(TESSALOOM_SANITIZE)
    # GCC's -fsanitize=undefined leaves out float-cast-overflow.
    set(_san -fsanitize=address,undefined,float-cast-overflow
             -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_compile_options(tessaloom_options INTERFACE ${_san})
    target_link_options(tessaloom_options INTERFACE ${_san})
  endif()
  if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    # The hardening a distribution's own build would give the package.
    target_link_options(tessaloom_options INTERFACE -Wl,-z,relro,-z,now)
    # _FORTIFY_SOURCE=2, unless the compiler or the flags define it already
    # (Ubuntu's GCC does when optimising; Arch's and others' flags pass
    # -Wp,-D_FORTIFY_SOURCE=3): a second definition warns in every file.
    # Checked with the flags of this build's configuration, since GCC's own
    # definition depends on -O; again whenever those flags change.
    if(NOT TESSALOOM_SANITIZE)
      if(CMAKE_CONFIGURATION_TYPES)
        set(_config RELEASE)
      else()
        string(TOUPPER "${CMAKE_BUILD_TYPE}" _config)
      endif()
      set(_fortify_flags "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${_config}}")
      if(NOT _fortify_flags STREQUAL "${TESSALOOM_FORTIFY_CHECKED_FLAGS}")
        unset(TESSALOOM_FORTIFY_PREDEFINED CACHE)
      endif()
      include(CheckCXXSourceCompiles)
      set(CMAKE_REQUIRED_FLAGS "${_fortify_flags}")
      check_cxx_source_compiles([[
#ifndef _FORTIFY_SOURCE
#error not defined
#endif
int main() { return 0; }
]] TESSALOOM_FORTIFY_PREDEFINED)
      unset(CMAKE_REQUIRED_FLAGS)
      set(TESSALOOM_FORTIFY_CHECKED_FLAGS "${_fortify_flags}" CACHE INTERNAL
        "The flags TESSALOOM_FORTIFY_PREDEFINED was found with")
      if(NOT TESSALOOM_FORTIFY_PREDEFINED)
        target_compile_definitions(tessaloom_options INTERFACE
          $<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
      endif()
    endif()
  endif()
  if(EMSCRIPTEN)
    # The hot loops in WebAssembly's 128-bit SIMD, and float-to-int
    # conversions that saturate instead of trapping (every browser with
    # SIMD has both), so a conversion is one instruction, not a guarded call.
    target_compile_options(tessaloom_options INTERFACE -msimd128 -mnontrapping-fptoint)
    # The page's memory, for the page and for everything that times its
    # kernels: 32 MB holds the two fields, the pixels, and SDL's software
    # renderer should the browser have no WebGL. It may grow (to 64 MB),
    # although it never needs to: Chromium runs the same code a tenth to a
    # quarter slower on a memory that cannot grow (its maximum equal to its
    # initial size), and about as fast as node on one that can.
    set(TESSALOOM_WEB_MEMORY -sINITIAL_MEMORY=32MB -sALLOW_MEMORY_GROWTH=1
      -sMAXIMUM_MEMORY=64MB)
  endif()
  if(MINGW)
    # The C and C++ runtimes linked in: SDL2.dll is the only DLL to ship.
    # No link time in the executable's header: the same sources make the
    # same bytes.
    target_link_options(tessaloom_options INTERFACE -static
      -Wl,--no-insert-timestamp)
  endif()
  # Nothing of where the tree was built ends up in a release binary (debug
  # builds keep full paths for the debugger).
  target_compile_options(tessaloom_options INTERFACE
    $<$<CONFIG:Release>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=>
    $<$<CONFIG:Release>:-ffile-prefix-map=${PROJECT_BINARY_DIR}/=>)
  string(REPLACE "-O2" "-O3" CMAKE_CXX_FLAGS_RELEASE "${CMAKE_CXX_FLAGS_RELEASE}")
  string(REPLACE "-O2" "-O3" CMAKE_CXX_FLAGS_RELWITHDEBINFO
         "${CMAKE_CXX_FLAGS_RELWITHDEBINFO}")
elseif(MSVC)
  target_compile_options(tessaloom_options INTERFACE /W4 /fp:precise)
  if(TESSALOOM_WERROR)
    target_compile_options(tessaloom_options INTERFACE /WX)
  endif()
endif()

# Two clones of the hot loops, chosen by the loader (glibc's ifunc), where
# the compiler and the C library both have them: x86-64 Linux with glibc.
include(CheckCXXSourceCompiles)
check_cxx_source_compiles([[
#include <cstddef>
#if !defined(__GLIBC__) || !defined(__x86_64__)
#error no ifunc here
#endif
__attribute__((target_clones("avx2", "default"))) int Twice(int x) { return 2 * x; }
int main() { return Twice(0); }
]] TESSALOOM_TARGET_CLONES)
