# Build helpers shared by every folder.
#
# Layers:
#   controls  - object libraries that make up the shared library ZqControls2
#               (platform layers, shared services, binding and widget controls)
#   main      - static libraries of the main program (core, ledger, screens)
#   reports   - object libraries of the shared library LDXReports
#   updater   - static libraries of ZqUpdate
#
# Every target links ldx_common, so all of them compile with the same flags
# and can share the one precompiled Qt header. src/ is the one include root:
# headers are named by their path from there ("platform/ado/Recordset.h").

add_library(ldx_common INTERFACE)
target_link_libraries(ldx_common INTERFACE
  Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Sql Qt6::PrintSupport)
target_compile_options(ldx_common INTERFACE -Wall -Wextra)
target_include_directories(ldx_common INTERFACE
  ${CMAKE_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)

# lld links the large Debug executables several times faster than ld.bfd.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld LDX_HAVE_LLD)
if(LDX_HAVE_LLD)
  target_link_options(ldx_common INTERFACE -fuse-ld=lld)
endif()

set_property(GLOBAL PROPERTY LDX_CONTROLS_OBJECTS "")
set_property(GLOBAL PROPERTY LDX_REPORTS_OBJECTS "")
set_property(GLOBAL PROPERTY LDX_MAIN_LIBS "")
set_property(GLOBAL PROPERTY LDX_UPDATER_LIBS "")

# ldx_use_pch(<target> [CORE] [TEST])
# Two precompiled headers: ldx_pch (QtCore, QtWidgets and the standard
# library) for every target that draws, ldx_pch_core (QtCore and the standard
# library) with CORE for the layers without widgets. TEST: the same header
# with gtest, for the test units (ldx_pch_test, ldx_pch_core_test; made in
# tests/).
function(ldx_use_pch target)
  cmake_parse_arguments(A "CORE;TEST" "" "" ${ARGN})
  set(pch ldx_pch)
  if(A_CORE)
    set(pch ldx_pch_core)
  endif()
  if(A_TEST)
    set(pch ${pch}_test)
  endif()
  if(TARGET ${pch} AND NOT "${target}" STREQUAL "${pch}")
    target_precompile_headers(${target} REUSE_FROM ${pch})
  endif()
endfunction()

# The units of a library, like those of a test executable, compile in
# batches as one unit; names at file scope must differ within a library.
option(LDX_UNITY_SOURCES "Compile the units of a library in batches" ON)
set(LDX_UNITY_BATCH 10 CACHE STRING "Units per batch of a library or test executable")

# ldx_library(<name> LAYER controls|main|reports|updater [CORE] SOURCES ... [DEPS ...])
# CORE: the library uses no widgets and takes the QtCore precompiled header.
function(ldx_library name)
  cmake_parse_arguments(A "CORE" "LAYER" "SOURCES;DEPS" ${ARGN})
  if(A_LAYER STREQUAL "controls" OR A_LAYER STREQUAL "reports")
    add_library(${name} OBJECT ${A_SOURCES})
    string(TOUPPER "${A_LAYER}" up)
    set_property(GLOBAL APPEND PROPERTY LDX_${up}_OBJECTS ${name})
  elseif(A_LAYER STREQUAL "main" OR A_LAYER STREQUAL "updater")
    add_library(${name} STATIC ${A_SOURCES})
    string(TOUPPER "${A_LAYER}" up)
    set_property(GLOBAL APPEND PROPERTY LDX_${up}_LIBS ${name})
    # The main program and the updater use the control library as a whole.
    list(APPEND A_DEPS ZqControls2)
  else()
    message(FATAL_ERROR "ldx_library(${name}): unknown LAYER '${A_LAYER}'")
  endif()
  target_link_libraries(${name} PUBLIC ldx_common ${A_DEPS})
  if(LDX_UNITY_SOURCES)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${LDX_UNITY_BATCH})
    target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
  if(A_CORE)
    ldx_use_pch(${name} CORE)
  else()
    ldx_use_pch(${name})
  endif()
endfunction()

# Seconds after which ctest stops a test that has not ended (a hang, such as
# a modal window nobody closes). The slowest test takes about a minute on a
# loaded two-core machine; -DLDX_TEST_TIMEOUT=N sets another limit.
set(LDX_TEST_TIMEOUT 600 CACHE STRING "Seconds after which ctest stops a test")

# The test units of an executable compile LDX_UNITY_BATCH at a time as one
# unit, so the inline code of the headers, gtest and Qt they share is compiled
# once per batch.
# Names at file scope must therefore differ between the units of one test
# executable (anonymous namespaces included).
option(LDX_UNITY_TESTS "Compile the test units of an executable in batches" ON)

# ldx_test(<name> [CORE] SOURCES ... [DEPS ...] [TIMEOUT seconds])
# One executable per test folder; each gtest case becomes a ctest test,
# discovered when ctest runs so the database settings of the run apply.
# Every test has a time limit: TIMEOUT, else LDX_TEST_TIMEOUT.
# CORE: the tests use no widgets (QtCore precompiled header); either header
# comes with gtest.
function(ldx_test name)
  cmake_parse_arguments(A "CORE" "TIMEOUT" "SOURCES;DEPS" ${ARGN})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT ${LDX_TEST_TIMEOUT})
  endif()
  add_executable(${name} ${A_SOURCES})
  if(LDX_UNITY_TESTS)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${LDX_UNITY_BATCH})
    # Fixtures in anonymous namespaces are fine within the one unit.
    target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
  target_link_libraries(${name} PRIVATE ldx_common ldx_test_support ${A_DEPS})
  if(A_CORE)
    ldx_use_pch(${name} CORE TEST)
  else()
    ldx_use_pch(${name} TEST)
  endif()
  # One value per property: a list here would shift the pairs that follow
  # (the test main sets the offscreen platform itself). The label is the
  # executable's name: ctest -L test_sales.
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "TZ=Europe/Berlin" TIMEOUT ${A_TIMEOUT} LABELS ${name})
endfunction()

# ldx_bench(<name> SOURCES ... [DEPS ...])
function(ldx_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ldx_common ldx_bench_support ${A_DEPS})
  ldx_use_pch(${name})
endfunction()

# ldx_version_manifest(<target>)
# After each build, the target's file is listed with the project version in
# the version manifest of its output folder (the updater compares it).
function(ldx_version_manifest target)
  set(v "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
  if(NOT "${PROJECT_VERSION_TWEAK}" STREQUAL "")
    set(v "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.${PROJECT_VERSION_TWEAK}")
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DFOLDER=$<TARGET_FILE_DIR:${target}> -DNAME=$<TARGET_FILE_NAME:${target}>
            -DVERSION=${v} -P ${CMAKE_SOURCE_DIR}/cmake/WriteVersionManifest.cmake
    VERBATIM)
endfunction()
