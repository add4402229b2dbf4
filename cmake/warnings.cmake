# Compile options every project target gets (not third-party code).
add_library(nb_options INTERFACE)
target_compile_options(nb_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
  -Woverloaded-virtual -Wconversion -Wsign-conversion -Wdouble-promotion
  -Wimplicit-fallthrough -Wno-missing-field-initializers)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # PCH files without a build timestamp, so ccache can reuse what compiled against them.
  target_compile_options(nb_options INTERFACE "SHELL:-Xclang -fno-pch-timestamp")
endif()
if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # CI compiles each folder in batches of eight files (a third of the compile time on small
  # machines). GCC then takes the batched .cpp files for headers and warns about their
  # file-local types inside classes, which is only true of real headers.
  target_compile_options(nb_options INTERFACE -Wno-subobject-linkage)
endif()
if(NB_WERROR)
  # A precompiled header a target cannot use makes a slower build, not a broken one.
  target_compile_options(nb_options INTERFACE -Werror -Wno-error=invalid-pch)
endif()
if(NB_SANITIZE)
  target_compile_options(nb_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
  target_link_options(nb_options INTERFACE -fsanitize=address,undefined)
  # The sanitizers' built-in defaults for this toolchain, in every sanitized executable.
  target_sources(nb_options INTERFACE
    $<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:${CMAKE_SOURCE_DIR}/cmake/sanitizer_defaults.cpp>)
endif()
include(CheckLinkerFlag)
# lld links a test program five times faster than the default linker (a sanitized one in 0.5 s
# instead of 2.7 s), and a build links some sixty. Clang's objects only: with GCC's optimised
# objects an exception thrown through a split-off cold path aborted in the unwinder
# (Files.broken_clip_file_names_the_curve_and_field in the default build).
check_linker_flag(CXX -fuse-ld=lld NB_LINKER_HAS_LLD)
if(NB_LINKER_HAS_LLD AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  target_link_options(nb_options INTERFACE -fuse-ld=lld)
endif()
# Debug info dominates a build tree (over 8 GB with every test program): link it compressed.
check_linker_flag(CXX -gz NB_LINKER_HAS_GZ)
if(NB_LINKER_HAS_GZ)
  target_link_options(nb_options INTERFACE $<$<CONFIG:Debug,RelWithDebInfo>:-gz>)
endif()
target_compile_definitions(nb_options INTERFACE NB_SOURCE_ASSETS="${CMAKE_SOURCE_DIR}/assets")

# One precompiled header shared by every test program: gtest, JSON, GLM and fmt are most of
# what a test file costs to compile, and CI builds everything twice on small machines.
set(NB_TEST_PCH_HEADERS <gtest/gtest.h> <nlohmann/json.hpp> <glm/glm.hpp> <glm/gtc/quaternion.hpp>
    <fmt/format.h> <functional> <memory> <string> <vector>)

# nb_add_tests(<target> SOURCES ... LIBS ...): one gtest executable, each case a ctest test.
function(nb_add_tests target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT TARGET nb_test_pch)
    file(WRITE ${CMAKE_BINARY_DIR}/nb_test_pch.cpp "// precompiled header host\n")
    add_library(nb_test_pch STATIC ${CMAKE_BINARY_DIR}/nb_test_pch.cpp)
    target_link_libraries(nb_test_pch PRIVATE nb_options nb_core GTest::gtest GTest::gmock)
    target_precompile_headers(nb_test_pch PRIVATE ${NB_TEST_PCH_HEADERS})
    set_target_properties(nb_test_pch PROPERTIES NB_TEST_CODE ON)
  endif()
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE nb_options ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_precompile_headers(${target} REUSE_FROM nb_test_pch)
  set_target_properties(${target} PROPERTIES NB_TEST_CODE ON)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  # NO_PRETTY_VALUES: a parameter's printed value (often raw bytes) stays out of the test name.
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT "NB_ASSETS=${CMAKE_SOURCE_DIR}/assets")
endfunction()

# nb_add_bench(<target> SOURCES ... LIBS ...): a Google Benchmark program in bench/.
function(nb_add_bench target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE nb_options ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
  if(NB_BUILD_TESTS)
    # CI never times the benchmarks; it builds them, and this shows each program starts and
    # registers its cases.
    add_test(NAME bench_starts_${target} COMMAND ${target} --benchmark_list_tests)
    set_tests_properties(bench_starts_${target} PROPERTIES ENVIRONMENT "NB_ASSETS=${CMAKE_SOURCE_DIR}/assets")
  endif()
endfunction()
if(NB_FUZZ AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # Coverage feedback for the fuzz targets comes from the project code they call; no fuzz
  # target calls test code.
  target_compile_options(nb_options INTERFACE $<$<NOT:$<BOOL:$<TARGET_PROPERTY:NB_TEST_CODE>>>:-fsanitize=fuzzer-no-link>)
endif()
