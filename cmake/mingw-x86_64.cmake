# Cross-compiles radarchart as a 64-bit Windows program with Debian's
# MinGW-w64 x86_64 toolchain (g++-mingw-w64-x86-64); tested with wine64.
#
#   cmake -S . -B build-win64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(MINGW_TRIPLET x86_64-w64-mingw32)
# Debian's wine64 package puts its loader outside PATH, in /usr/lib/wine.
set(WINE_LOADER_NAMES wine64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
