# Cross-building for 64-bit Windows with Debian's MinGW-w64 compilers (the
# posix thread model, which std::thread needs). Programs built here run on
# Linux under Wine, which CMake uses to run build-time tools and the tests.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${_mingw}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(VANTEL_WINE NAMES wine wine64)
if(VANTEL_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VANTEL_WINE})
endif()

# One self-contained program each: the C and C++ runtimes and winpthreads
# are linked in, so no MinGW DLL needs to travel with the programs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
