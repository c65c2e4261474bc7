# One library per module folder. Sources are every *.cpp under the folder except
# tests (*_test.cpp), fuzz targets (*_fuzz.cpp) and benchmarks; the tests of a
# module build into one executable, <module>_tests, whose cases ctest runs apart.
#
# The standard library's and fmt's headers, which most files parse, are
# precompiled once for every library, and once more with GoogleTest's for every
# test executable, shared by all modules (one per target would cost over 2 GB a
# build folder). Files compiled with them take about a fifth less CPU; most of
# what is left is code generation. CORVALITH_PCH=OFF builds without.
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
# Modules most of whose files hold JSON values and run on the asynchronous
# runtime (corvalith_module(... PCH async_json)) precompile nlohmann's header
# and Asio's task headers too: a sample of their files took 12% less CPU with
# it, where in other modules it costs more to load than it saves.
set(corvalith_async_json_pch_headers ${corvalith_pch_headers} <nlohmann/json.hpp>
  <boost/asio/any_io_executor.hpp> <boost/asio/awaitable.hpp> <boost/asio/this_coro.hpp>
  <boost/asio/use_awaitable.hpp>)

# A build whose libraries are optimised can compile its test files without
# (CORVALITH_TESTS_O0): the code under test keeps its level, the tests' own
# lines step plainly in a debugger, and a test file costs about a fifth less CPU
# to compile (var-tracking and inlining of the expanded assertions).
option(CORVALITH_TESTS_O0 "Compile test files with -O0" OFF)
if(CORVALITH_TESTS_O0)
  set(corvalith_test_options -O0)
else()
  set(corvalith_test_options)
endif()

# The shared precompiled headers of one kind, for libraries and for tests, each
# built by a target of its own that compiles nothing else: with the flags every
# module has and none of a module's own definitions, so every module can use them.
function(corvalith_shared_pch prefix headers_var)
  if(TARGET ${prefix}pch)
    return()
  endif()
  set(empty ${CMAKE_BINARY_DIR}/corvalith_pch_empty.cpp)
  if(NOT EXISTS ${empty})
    file(WRITE ${empty} "")
  endif()
  add_library(${prefix}pch OBJECT ${empty})
  target_link_libraries(${prefix}pch PRIVATE ${ARGN})
  target_precompile_headers(${prefix}pch PRIVATE ${${headers_var}})
  corvalith_pch_sum(${prefix}pch)
  if(NOT TARGET GTest::gtest)
    return()
  endif()
  add_library(${prefix}test_pch OBJECT ${empty})
  target_link_libraries(${prefix}test_pch PRIVATE ${ARGN} GTest::gtest)
  target_compile_options(${prefix}test_pch PRIVATE ${corvalith_test_options})
  target_precompile_headers(${prefix}test_pch PRIVATE ${${headers_var}} <gtest/gtest.h>)
  corvalith_pch_sum(${prefix}test_pch)
endfunction()

# The checksum ccache reads beside a precompiled header (cmake/pch_sum.cmake),
# made before any file that uses the header compiles (target <pch>_sum).
function(corvalith_pch_sum pch)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${pch}.dir)
  string(TOUPPER "${CMAKE_BUILD_TYPE}" type)
  set(defs "$<TARGET_PROPERTY:${pch},COMPILE_DEFINITIONS>")
  set(incs "$<FILTER:$<TARGET_PROPERTY:${pch},INCLUDE_DIRECTORIES>,EXCLUDE,^/usr/include/?$>")
  # The folder's own path (-fdebug-prefix-map) is left out: ccache hashes it apart.
  set(opts "$<FILTER:$<TARGET_PROPERTY:${pch},COMPILE_OPTIONS>,EXCLUDE,^-fdebug-prefix-map=>")
  set(all "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${type}} -std=c++${CMAKE_CXX_STANDARD} $<JOIN:${opts}, >"
          " $<$<BOOL:${defs}>:-D$<JOIN:${defs}, -D>> $<$<BOOL:${incs}>:-isystem $<JOIN:${incs}, -isystem >>")
  string(CONCAT all ${all})
  add_custom_command(OUTPUT ${dir}/cmake_pch.hxx.gch.sum
    COMMAND ${CMAKE_COMMAND} "-DCOMPILER=${CMAKE_CXX_COMPILER}" "-DFLAGS=${all}"
            -DHEADER=${dir}/cmake_pch.hxx -DOUT=${dir}/cmake_pch.hxx.gch.sum
            -P ${PROJECT_SOURCE_DIR}/cmake/pch_sum.cmake
    DEPENDS ${dir}/cmake_pch.hxx.gch ${PROJECT_SOURCE_DIR}/cmake/pch_sum.cmake
    VERBATIM)
  add_custom_target(${pch}_sum DEPENDS ${dir}/cmake_pch.hxx.gch.sum)
endfunction()

function(corvalith_module name)
  cmake_parse_arguments(ARG "" "PCH;TEST_LOCK;TEST_PROCESSORS" "DEPS;TEST_DEPS" ${ARGN})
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
    if(ARG_PCH STREQUAL "async_json")
      corvalith_shared_pch(corvalith_async_json_ corvalith_async_json_pch_headers
        fmt::fmt nlohmann_json::nlohmann_json Boost::headers)
      set(pch corvalith_async_json_)
    else()
      corvalith_shared_pch(corvalith_ corvalith_pch_headers fmt::fmt)
      set(pch corvalith_)
    endif()
    target_precompile_headers(${name} REUSE_FROM ${pch}pch)
    add_dependencies(${name} ${pch}pch_sum)
  endif()

  if(tests AND TARGET GTest::gtest)
    add_executable(${name}_tests ${tests})
    target_link_libraries(${name}_tests PRIVATE ${name} ${ARG_TEST_DEPS} GTest::gmock GTest::gtest_main)
    target_compile_options(${name}_tests PRIVATE ${corvalith_test_options})
    if(CORVALITH_PCH)
      target_precompile_headers(${name}_tests REUSE_FROM ${pch}test_pch)
      add_dependencies(${name}_tests ${pch}test_pch_sum)
    endif()
    # TEST_LOCK: the module's tests run one at a time (their real peers, started
    # together, take each other's ports and time).
    set(lock)
    if(ARG_TEST_LOCK)
      set(lock RESOURCE_LOCK ${ARG_TEST_LOCK})
    endif()
    # TEST_PROCESSORS: each test counts as that many of ctest's jobs (tests that
    # start a display, a window and the program each, and starve one another when
    # a whole run's worth start together under the sanitizers).
    if(ARG_TEST_PROCESSORS)
      list(APPEND lock PROCESSORS ${ARG_TEST_PROCESSORS})
    endif()
    # The sanitizer builds' programs are near 2 GB: listing their tests from a
    # cold disk under load takes longer than the 5 s default.
    gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "CORVALITH_SOURCE_DIR=${PROJECT_SOURCE_DIR}" ${lock})
  endif()
endfunction()
