# One library per module folder. Sources are every *.cpp under the folder except
# tests (*_test.cpp), fuzz targets (*_fuzz.cpp) and benchmarks; the tests of a
# module build into one executable, <module>_tests, whose cases ctest runs apart.
#
# The standard library's and fmt's headers, which most files parse, are
# precompiled once for every library, and once more with GoogleTest's for every
# test executable: two precompiled headers of about 110 MB shared by all
# modules, where one per target would cost over 2 GB a build folder. A clean
# build takes about a third less CPU with them. CORVALITH_PCH=OFF builds without.
option(CORVALITH_PCH "Precompile the headers most files include" ON)
if(CORVALITH_PCH)
  # g++ ignores a precompiled header whose macros differ from the file's, and
  # some libraries' flags bring -pthread (_REENTRANT) while others do not: every
  # file gets it, and a header that stops matching is a warning (an error in CI).
  # g++ 12 loses the system-header mark of what comes from a precompiled header,
  # so its bounds warnings (-Warray-bounds, -Wstringop-overflow and -overread)
  # fire inside std::string's own copies (char_traits.h) in many files; a build
  # with CORVALITH_PCH=OFF keeps them.
  add_compile_options(-pthread -Winvalid-pch -Wno-array-bounds -Wno-stringop-overflow
                      -Wno-stringop-overread)
endif()
set(corvalith_pch_headers
  <algorithm> <array> <atomic> <chrono> <cmath> <cstddef> <cstdint> <cstring> <deque>
  <expected> <filesystem> <functional> <limits> <map> <memory> <mutex> <optional> <set>
  <span> <string> <string_view> <system_error> <thread> <unordered_map> <utility> <variant>
  <vector> <fmt/format.h>)
set(corvalith_test_pch_headers ${corvalith_pch_headers} <gtest/gtest.h>)

# The two shared precompiled headers, each built by a target of its own that
# compiles nothing else: with the flags every module has and none of a module's
# own definitions, so every module can use them.
function(corvalith_shared_pch)
  if(TARGET corvalith_pch)
    return()
  endif()
  set(empty ${CMAKE_BINARY_DIR}/corvalith_pch_empty.cpp)
  if(NOT EXISTS ${empty})
    file(WRITE ${empty} "")
  endif()
  add_library(corvalith_pch OBJECT ${empty})
  target_link_libraries(corvalith_pch PRIVATE fmt::fmt)
  target_precompile_headers(corvalith_pch PRIVATE ${corvalith_pch_headers})
  add_library(corvalith_test_pch OBJECT ${empty})
  target_link_libraries(corvalith_test_pch PRIVATE fmt::fmt GTest::gtest)
  target_precompile_headers(corvalith_test_pch PRIVATE ${corvalith_test_pch_headers})
endfunction()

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
    corvalith_shared_pch()
    target_precompile_headers(${name} REUSE_FROM corvalith_pch)
  endif()

  if(tests)
    add_executable(${name}_tests ${tests})
    target_link_libraries(${name}_tests PRIVATE ${name} ${ARG_TEST_DEPS} GTest::gmock GTest::gtest_main)
    if(CORVALITH_PCH)
      target_precompile_headers(${name}_tests REUSE_FROM corvalith_test_pch)
    endif()
    gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "CORVALITH_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  endif()
endfunction()
