# Cross builds for Windows with Debian's mingw-w64, included by the toolchain file of
# each target (mingw-x86_64.cmake, mingw-i686.cmake), which sets corvalith_mingw_triple.
# The posix thread model's g++ carries the C++ threads the camera library uses.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${corvalith_mingw_arch})
set(CMAKE_C_COMPILER ${corvalith_mingw_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${corvalith_mingw_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${corvalith_mingw_triple}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${corvalith_mingw_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
