# Cross-building for 64-bit Windows with Debian's mingw-w64 (the -posix
# compilers, whose C++ library has std::thread), tests run under wine:
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/windows/toolchain.cmake
# cmake/windows/Windows.cmake is the build's side of it (flags, the header-only
# libraries, GoogleTest).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# Libraries, headers and packages only from the target's tree and from the
# build's own staging folder (GoogleTest, the header-only libraries); programs,
# such as the host's bash, from the host.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${CMAKE_BINARY_DIR}/staging)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One .exe that needs only what every Windows has (KERNEL32, msvcrt): no
# libstdc++, libgcc or winpthread DLLs to ship beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# The tests, and GoogleTest's listing of them, run through wine. The prefix
# lives in the build tree (a first start makes it there, not in ~/.wine), and
# wine's own diagnostics stay out of the tests' output.
if(EXISTS /usr/lib/wine/wine64)
  set(wine /usr/lib/wine/wine64)
else()
  set(wine wine64)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/env WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix WINEDEBUG=-all ${wine})
unset(wine)
