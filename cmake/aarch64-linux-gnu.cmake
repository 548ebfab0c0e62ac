# Cross-building for 64-bit ARM Linux (a Raspberry Pi 4 or 5, ARM laptops
# and servers) with Debian's cross compiler and the arm64 development
# packages installed by multiarch beside the machine's own
# (scripts/install-deps aarch64). Tests run under qemu's user-mode emulator.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# The multiarch libraries live in /usr/lib/aarch64-linux-gnu, their shared
# headers in /usr/include.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config CACHE FILEPATH "")

# The static emulator: the host loader never reads LD_PRELOAD for it, so the
# variable reaches the emulated program alone. Without -L it takes the
# arm64 loader and libraries of libc6:arm64 from /.
find_program(TESSALOOM_QEMU NAMES qemu-aarch64-static qemu-aarch64)
set(CMAKE_CROSSCOMPILING_EMULATOR ${TESSALOOM_QEMU})

# The Debian package for arm64.
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
