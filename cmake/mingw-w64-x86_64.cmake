# Cross-building for Windows x86_64 on Debian with mingw-w64 (packages mingw-w64, or
# g++-mingw-w64-x86-64-posix): the posix-threads compilers, so std::thread and std::mutex work.
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# A Qt for Windows comes in through CMAKE_PREFIX_PATH (docs/windows.md); its prefix joins the find-root
# path, because with CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY a package outside the find roots is not found.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TAMSELGP_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TAMSELGP_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TAMSELGP_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TAMSELGP_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TAMSELGP_MINGW_TRIPLE} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The test programs run under Wine when it is there (ctest; tests/CMakeLists.txt puts it after the
# launcher that sets the tests' environment).
if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(TAMSELGP_WINE NAMES wine wine64)
  if(TAMSELGP_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${TAMSELGP_WINE})
  endif()
endif()

# How the runtime (libgcc, libstdc++, winpthread) is linked, with Qt and without: cmake/WindowsRuntime.cmake.
