# Compile options every project target gets (not third-party code).
add_library(nb_options INTERFACE)
target_compile_options(nb_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
  -Woverloaded-virtual -Wconversion -Wsign-conversion -Wdouble-promotion
  -Wimplicit-fallthrough -Wno-missing-field-initializers)
if(NB_WERROR)
  target_compile_options(nb_options INTERFACE -Werror)
endif()
if(NB_SANITIZE)
  target_compile_options(nb_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
  target_link_options(nb_options INTERFACE -fsanitize=address,undefined)
endif()
target_compile_definitions(nb_options INTERFACE NB_SOURCE_ASSETS="${CMAKE_SOURCE_DIR}/assets")

# nb_add_tests(<target> SOURCES ... LIBS ...): one gtest executable, each case a ctest test.
function(nb_add_tests target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE nb_options ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "NB_ASSETS=${CMAKE_SOURCE_DIR}/assets")
endfunction()

# nb_add_bench(<target> SOURCES ... LIBS ...): a Google Benchmark program in bench/.
function(nb_add_bench target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE nb_options ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
