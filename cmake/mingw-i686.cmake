# Cross-compiles radarchart as a 32-bit Windows program with Debian's
# MinGW-w64 i686 toolchain (g++-mingw-w64-i686). With this file CMake sets
# WIN32, so the build uses the real <windows.h> and <gdiplus.h>.
#
#   cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
set(CMAKE_SYSTEM_PROCESSOR i686)
set(MINGW_TRIPLET i686-w64-mingw32)
# Debian's wine command, which runs 32-bit programs with wine32:i386.
set(WINE_LOADER_NAMES wine)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
