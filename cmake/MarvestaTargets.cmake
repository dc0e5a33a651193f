# Helpers that keep the per-area CMakeLists short.

# mv_library(<name> SOURCES ... [DEPS ...]): one shared library of an area.
function(mv_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# mv_test(<name> SOURCES ... [DEPS ...] [LEAK_CHECK_WITHOUT_TLS]): one GoogleTest program of an
# area, run by ctest. In a folder that sets MV_PRODUCT_TESTS the program runs the product's
# start-up before its tests. LEAK_CHECK_WITHOUT_TLS: under the sanitizers the leak checker does not
# read thread-local storage (for programs whose dynamic thread-local blocks it misreads and
# crashes on as the program ends).
function(mv_test name)
  cmake_parse_arguments(ARG "LEAK_CHECK_WITHOUT_TLS" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(MV_PRODUCT_TESTS)
    # Layers as the product makes them: the start-up runs before the first test.
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/com/tests/uProductTestEnvironment.cpp)
    target_link_libraries(${name} PRIVATE Marvesta)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  if(MV_SANITIZE)
    # Outside libraries lose a few allocations by themselves; our own code must not.
    set(leak_options "suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp")
    if(ARG_LEAK_CHECK_WITHOUT_TLS)
      string(APPEND leak_options ":use_tls=0")
    endif()
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "LSAN_OPTIONS=${leak_options}")
  endif()
endfunction()

# mv_benchmark(<name> SOURCES ... [DEPS ...] [DEFINITIONS ...]): a Google Benchmark program (not run
# by ctest), left out when benchmarks are off (the fuzz build). In a folder that sets
# MV_PRODUCT_TESTS the program runs the product's start-up as it loads.
function(mv_benchmark name)
  if(NOT MV_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;DEFINITIONS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  if(MV_PRODUCT_TESTS)
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/com/bench/uProductBenchStartup.cpp)
    target_link_libraries(${name} PRIVATE Marvesta)
  endif()
  if(ARG_DEFINITIONS)
    target_compile_definitions(${name} PRIVATE ${ARG_DEFINITIONS})
  endif()
endfunction()

# mv_fuzz(<name> SOURCES ... [DEPS ...]): a libFuzzer target (MV_FUZZ builds only, not run by ctest).
function(mv_fuzz name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()
