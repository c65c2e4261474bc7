set(corvalith_mingw_triple x86_64-w64-mingw32)
set(corvalith_mingw_arch AMD64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
