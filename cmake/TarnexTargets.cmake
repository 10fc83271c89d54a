# Helpers that keep every folder's target declared the same way.

# tarnex_add_subsystem(<target> [SOURCES ...] [DEPENDS ...] [QT ...])
# One library per folder. Until a folder has sources it is an INTERFACE target, so the
# layering between folders is fixed in one place from the start.
function(tarnex_add_subsystem target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS;QT;LIBS" ${ARGN})
  if(ARG_SOURCES)
    add_library(${target} STATIC ${ARG_SOURCES})
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
    set(scope PUBLIC)
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE "${PROJECT_SOURCE_DIR}")
    set(scope INTERFACE)
  endif()
  foreach(dep IN LISTS ARG_DEPENDS)
    target_link_libraries(${target} ${scope} ${dep})
  endforeach()
  foreach(module IN LISTS ARG_QT)
    target_link_libraries(${target} ${scope} Qt6::${module})
  endforeach()
  if(ARG_LIBS)
    target_link_libraries(${target} ${scope} ${ARG_LIBS})
  endif()
endfunction()

# tarnex_add_test_suite(<folder> SOURCES ... [LIBS ...] [APP none|core|gui|widgets])
# One GoogleTest executable per folder of tests/. The shared main gives every run a fresh
# TARNEX_HOME and TMPDIR, and creates the Qt application object the suite asks for.
function(tarnex_add_test_suite folder)
  cmake_parse_arguments(ARG "" "APP" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_APP)
    set(ARG_APP none)
  endif()
  set(target tarnex_tests_${folder})
  add_executable(${target} ${ARG_SOURCES} "${PROJECT_SOURCE_DIR}/tests/support/TestMain.cpp")
  target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}")
  string(TOUPPER "${ARG_APP}" app_kind)
  target_compile_definitions(${target} PRIVATE TARNEX_TEST_APP_${app_kind}=1
    TARNEX_TEST_HELPERS_DIR="${TARNEX_TEST_HELPERS_DIR}"
    TARNEX_TEST_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
  # Plug-in modules of tests/helpers resolve their framework symbols against the suite.
  set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
  add_dependencies(${target} tarnex_test_helpers)
  target_link_libraries(${target} PRIVATE GTest::gtest GTest::gmock Qt6::Core ${ARG_LIBS})
  if(ARG_APP STREQUAL "gui")
    target_link_libraries(${target} PRIVATE Qt6::Gui)
  elseif(ARG_APP STREQUAL "widgets")
    target_link_libraries(${target} PRIVATE Qt6::Widgets)
  endif()
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    TEST_PREFIX "${folder}."
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60)
endfunction()

# tarnex_add_benchmark(<name> SOURCES ... [LIBS ...])
# A Google Benchmark program under bench/; scripts/bench runs every one it finds.
function(tarnex_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  set(target tarnex_bench_${name})
  add_executable(${target} ${ARG_SOURCES})
  target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${target} PRIVATE benchmark::benchmark benchmark::benchmark_main ${ARG_LIBS})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bench")
endfunction()
