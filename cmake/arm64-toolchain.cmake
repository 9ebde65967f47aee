# Cross build for arm64 Linux with Debian's g++-aarch64-linux-gnu against a sysroot of Debian's
# arm64 packages (scripts/arm64-sysroot.sh); programs built here run under qemu-aarch64.
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/arm64-toolchain.cmake -DHOOFBEAT_SYSROOT=DIR ...
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

if(NOT HOOFBEAT_SYSROOT)
  set(HOOFBEAT_SYSROOT "$ENV{HOOFBEAT_SYSROOT}")
endif()
if(NOT HOOFBEAT_SYSROOT OR NOT EXISTS "${HOOFBEAT_SYSROOT}/usr/include")
  message(FATAL_ERROR "arm64: no sysroot at '${HOOFBEAT_SYSROOT}' (make it with scripts/arm64-sysroot.sh)")
endif()
set(HOOFBEAT_SYSROOT "${HOOFBEAT_SYSROOT}" CACHE PATH "The arm64 sysroot")
# CMake's own test projects read this file again, without the cache.
set(ENV{HOOFBEAT_SYSROOT} "${HOOFBEAT_SYSROOT}")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES HOOFBEAT_SYSROOT)
set(CMAKE_SYSROOT "${HOOFBEAT_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH "${HOOFBEAT_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The libraries' own dependencies are found in the sysroot at link time too.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,-rpath-link,${HOOFBEAT_SYSROOT}/usr/lib/aarch64-linux-gnu -Wl,-rpath-link,${HOOFBEAT_SYSROOT}/lib/aarch64-linux-gnu")

set(ENV{PKG_CONFIG_SYSROOT_DIR} "${HOOFBEAT_SYSROOT}")
set(ENV{PKG_CONFIG_LIBDIR} "${HOOFBEAT_SYSROOT}/usr/lib/aarch64-linux-gnu/pkgconfig:${HOOFBEAT_SYSROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L "${HOOFBEAT_SYSROOT}")
