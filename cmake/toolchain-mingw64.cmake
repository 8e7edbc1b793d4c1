# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix: the POSIX
# thread model, which std::thread and std::mutex need).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VERIMORA_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VERIMORA_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VERIMORA_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VERIMORA_MINGW_TRIPLE}-windres)

# Libraries and headers for the target come from the MinGW tree alone; programs run at build time
# (the page packer) are the build machine's.
set(CMAKE_FIND_ROOT_PATH /usr/${VERIMORA_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs are run through Wine when CMake or ctest must run one.
# Debian keeps wine64 out of PATH, under /usr/lib/wine.
find_program(VERIMORA_WINE NAMES wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(VERIMORA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VERIMORA_WINE})
endif()
