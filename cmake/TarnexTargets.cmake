# Helpers that keep every folder's target declared the same way.

# Precompiled headers: every library, test executable and benchmark precompiles the standard,
# Qt and test-framework headers most of its units include. Only system headers, and of Qt only
# the modules the target links, so a unit sees nothing its library could not include, and a
# change to the project's own headers never rebuilds a precompiled header.
option(TARNEX_PCH "Precompile the common system headers of each target" ON)
# Clang stamps its precompiled headers with the time; without the stamp ccache can reuse them.
if(TARNEX_PCH AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:SHELL:-Xclang -fno-pch-timestamp>")
endif()
set(TARNEX_PCH_CORE
  <algorithm> <array> <atomic> <functional> <limits> <map> <memory> <mutex> <optional>
  <string> <utility> <vector>
  <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList>
  <QObject> <QRegularExpression> <QString> <QStringList> <QVariant>)
set(TARNEX_PCH_GUI <QColor> <QFont> <QFontMetrics> <QImage> <QKeyEvent> <QMouseEvent> <QPainter>)
set(TARNEX_PCH_WIDGETS <QApplication> <QLineEdit> <QWidget>)

# The Qt level a target reaches: 0 Qt Core, 1 Qt Gui, 2 Qt Widgets (its own modules or its
# dependencies' level, which are declared before it).
function(tarnex_qt_level out)
  set(level 0)
  foreach(item IN LISTS ARGN)
    if(item MATCHES "^(Qt6::)?(Widgets|PrintSupport|Charts)$")
      set(item_level 2)
    elseif(item MATCHES "^(Qt6::)?Gui$")
      set(item_level 1)
    elseif(TARGET ${item})
      get_target_property(item_level ${item} TARNEX_QT_LEVEL)
    else()
      set(item_level 0)
    endif()
    if(item_level AND item_level GREATER level)
      set(level ${item_level})
    endif()
  endforeach()
  set(${out} ${level} PARENT_SCOPE)
endfunction()

# tarnex_precompile(<target> <qt level> [SHARED] [headers...]): the target's precompiled header,
# when it has enough units to repay building it (or when other targets reuse it: SHARED).
function(tarnex_precompile target level)
  cmake_parse_arguments(ARG "SHARED" "" "" ${ARGN})
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH sources count)
  if(NOT TARNEX_PCH OR (count LESS 4 AND NOT ARG_SHARED))
    return()
  endif()
  set(headers ${TARNEX_PCH_CORE})
  if(level GREATER_EQUAL 1)
    list(APPEND headers ${TARNEX_PCH_GUI})
  endif()
  if(level GREATER_EQUAL 2)
    list(APPEND headers ${TARNEX_PCH_WIDGETS})
  endif()
  list(APPEND headers ${ARG_UNPARSED_ARGUMENTS})
  list(TRANSFORM headers REPLACE "^(.+)$" "$<$<COMPILE_LANGUAGE:CXX>:\\1>")
  target_precompile_headers(${target} PRIVATE ${headers})
  tarnex_skip_pch_for_moc(${target})
endfunction()

# The moc's unit of a target is empty (no class needs moc): loading the precompiled header would
# cost it more than it saves.
function(tarnex_skip_pch_for_moc target)
  set_source_files_properties("${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp"
    TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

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
  tarnex_qt_level(level ${ARG_QT} ${ARG_DEPENDS})
  set_target_properties(${target} PROPERTIES TARNEX_QT_LEVEL ${level})
  if(ARG_SOURCES)
    tarnex_precompile(${target} ${level})
  endif()
endfunction()

# tarnex_build_paths(<target> NAME VALUE [NAME VALUE ...])
# Paths of this build a target's code needs (fixtures, helper programs, programs under test), as
# macros of a header written for the target, "TarnexPaths.h", which only the units that use them
# include. Off the command line they leave every other unit and the precompiled header the same in
# a build tree in any folder, so trees share the compiler cache, and a moved tree recompiles only
# their users. Values may hold generator expressions ($<TARGET_FILE:...>).
function(tarnex_build_paths target)
  get_target_property(header ${target} TARNEX_PATHS_HEADER)
  if(NOT header)
    set(dir "${CMAKE_CURRENT_BINARY_DIR}/${target}_paths")
    file(GENERATE OUTPUT "${dir}/TarnexPaths.h" CONTENT
      "// Paths of this build, written by CMake (tarnex_build_paths).\n#pragma once\n$<JOIN:$<TARGET_GENEX_EVAL:${target},$<TARGET_PROPERTY:${target},TARNEX_PATHS>>,\n>\n")
    target_include_directories(${target} PRIVATE "${dir}")
    set_target_properties(${target} PROPERTIES TARNEX_PATHS_HEADER "${dir}/TarnexPaths.h")
  endif()
  while(ARGN)
    list(POP_FRONT ARGN name value)
    set_property(TARGET ${target} APPEND PROPERTY TARNEX_PATHS "#define ${name} \"${value}\"")
  endwhile()
endfunction()

# Qt Test for the suites, without the folders Qt6::Test defines on every unit of its users
# (QT_TESTCASE_BUILDDIR and QT_TESTCASE_SOURCEDIR, read only by QFINDTESTDATA and QTEST_MAIN,
# which the suites do not use: their fixtures come from TARNEX_TEST_FIXTURES_DIR).
function(tarnex_qt_test_library)
  if(TARGET tarnex_qt_test)
    return()
  endif()
  add_library(tarnex_qt_test INTERFACE)
  target_link_libraries(tarnex_qt_test INTERFACE $<LINK_ONLY:Qt6::Test> Qt6::Core)
  target_include_directories(tarnex_qt_test SYSTEM INTERFACE
    $<TARGET_PROPERTY:Qt6::Test,INTERFACE_INCLUDE_DIRECTORIES>)
  target_compile_definitions(tarnex_qt_test INTERFACE QT_TESTLIB_LIB)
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
  target_compile_definitions(${target} PRIVATE TARNEX_TEST_APP_${app_kind}=1)
  tarnex_build_paths(${target}
    TARNEX_TEST_HELPERS_DIR "${TARNEX_TEST_HELPERS_DIR}"
    TARNEX_TEST_FIXTURES_DIR "${PROJECT_SOURCE_DIR}/tests/fixtures")
  if("Qt6::Test" IN_LIST ARG_LIBS)
    tarnex_qt_test_library()
    list(TRANSFORM ARG_LIBS REPLACE "^Qt6::Test$" tarnex_qt_test)
  endif()
  # Plug-in modules of tests/helpers resolve their framework symbols against the suite.
  set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
  add_dependencies(${target} tarnex_test_helpers)
  target_link_libraries(${target} PRIVATE GTest::gtest GTest::gmock Qt6::Core ${ARG_LIBS})
  if(ARG_APP STREQUAL "gui")
    target_link_libraries(${target} PRIVATE Qt6::Gui)
  elseif(ARG_APP STREQUAL "widgets")
    target_link_libraries(${target} PRIVATE Qt6::Widgets)
  endif()
  if(ARG_APP STREQUAL "gui")
    set(app_module Gui)
  elseif(ARG_APP STREQUAL "widgets")
    set(app_module Widgets)
  endif()
  tarnex_qt_level(level ${app_module} ${ARG_LIBS})
  tarnex_precompile(${target} ${level} <gtest/gtest.h>)
  # The tests' own code is optimised for debugging (-Og), the code under test keeps its build
  # type's flags: -O2's optimisation passes were 40 % of a test unit's compile time. GCC's tracking
  # of variable locations is a fifth of the rest; the tests keep their line tables and types, only
  # locals in a debugger are less often shown.
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release,MinSizeRel>:-Og>
    $<$<CXX_COMPILER_ID:GNU>:-fno-var-tracking-assignments>)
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
  # The benchmarks link the same libraries: the first one's precompiled header serves them all.
  get_property(host GLOBAL PROPERTY TARNEX_BENCH_PCH_HOST)
  if(NOT TARNEX_PCH)
  elseif(host)
    target_precompile_headers(${target} REUSE_FROM ${host})
    tarnex_skip_pch_for_moc(${target})
  else()
    tarnex_qt_level(level ${ARG_LIBS})
    tarnex_precompile(${target} ${level} SHARED <benchmark/benchmark.h>)
    set_property(GLOBAL PROPERTY TARNEX_BENCH_PCH_HOST ${target})
  endif()
endfunction()
