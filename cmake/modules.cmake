# One library per module folder. Sources are every *.cpp under the folder except
# tests (*_test.cpp), fuzz targets (*_fuzz.cpp) and benchmarks; the tests of a
# module build into one executable, <module>_tests, whose cases ctest runs apart.
#
# CORVALITH_PCH=ON makes each library and each test executable precompile the
# headers most of its files parse: the standard library's, fmt's, and
# GoogleTest's for the tests; a clean build then takes about 30% less CPU.
# It is off by default for two reasons. g++ 12 loses the system header mark of
# what comes out of a precompiled header, so warnings it keeps quiet inside the
# standard headers show up (-Warray-bounds on a moved std::string in
# base/text/unicode.cpp), and -Werror fails on them. And each precompiled header
# takes 110 MB or more: over 2 GB more in every build folder.
option(CORVALITH_PCH "Precompile the headers most files include" OFF)
set(corvalith_pch_headers
  <algorithm> <array> <atomic> <chrono> <cmath> <cstddef> <cstdint> <cstring> <deque>
  <expected> <filesystem> <functional> <limits> <map> <memory> <mutex> <optional> <set>
  <span> <string> <string_view> <system_error> <thread> <unordered_map> <utility> <variant>
  <vector> <fmt/format.h>)
set(corvalith_test_pch_headers ${corvalith_pch_headers} <gtest/gtest.h>)

function(corvalith_module name)
  cmake_parse_arguments(ARG "" "" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB_RECURSE all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(srcs ${all})
  list(FILTER srcs EXCLUDE REGEX "_(test|fuzz)\\.cpp$")
  set(tests ${all})
  list(FILTER tests INCLUDE REGEX "_test\\.cpp$")

  if(NOT srcs)
    # A module whose first sources are still being written.
    set(srcs ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${srcs} "")
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  if(CORVALITH_PCH)
    target_precompile_headers(${name} PRIVATE ${corvalith_pch_headers})
  endif()

  if(tests)
    add_executable(${name}_tests ${tests})
    target_link_libraries(${name}_tests PRIVATE ${name} ${ARG_TEST_DEPS} GTest::gmock GTest::gtest_main)
    if(CORVALITH_PCH)
      target_precompile_headers(${name}_tests PRIVATE ${corvalith_test_pch_headers})
    endif()
    gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "CORVALITH_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  endif()
endfunction()
