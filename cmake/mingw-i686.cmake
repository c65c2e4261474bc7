set(corvalith_mingw_triple i686-w64-mingw32)
set(corvalith_mingw_arch x86)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
