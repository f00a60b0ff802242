# Helpers that keep the per-directory CMake files short.
#
# corvel_library(NAME DIR <src dir> [RECURSE] [EXCLUDE <subdir>...] [DEPS ...] [PUBLIC_DEPS ...])
#   A library from the sources of one folder under src/ (header-only when it
#   has no .cpp). Includes are rooted at src/.
# corvel_test_program(NAME DIR <tests dir> [EXCLUDE <subdir>...] DEPS ...)
#   One GoogleTest program per library; suite names pick the CTest label:
#   *Threads -> threads, *Integration -> integration, *Jvm -> jvm, else unit.
#   A program whose sources hold a *Threads suite joins corvel_threads_tests,
#   one with any suite outside *Jvm joins corvel_non_jvm_tests (tests/
#   makes both targets); the sanitizer presets build only those.

set(CORVEL_SRC_ROOT "${CMAKE_SOURCE_DIR}/src")

function(corvel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

function(corvel_collect out dir recurse)
  set(patterns "${dir}/*.cpp" "${dir}/*.cc")
  if(recurse)
    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${patterns})
  else()
    file(GLOB files CONFIGURE_DEPENDS ${patterns})
  endif()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

function(corvel_library name)
  cmake_parse_arguments(A "RECURSE" "DIR" "EXCLUDE;DEPS;PUBLIC_DEPS;SOURCES" ${ARGN})
  corvel_collect(srcs "${CORVEL_SRC_ROOT}/${A_DIR}" ${A_RECURSE})
  foreach(ex IN LISTS A_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "^${CORVEL_SRC_ROOT}/${A_DIR}/${ex}/")
  endforeach()
  list(APPEND srcs ${A_SOURCES})
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC "${CORVEL_SRC_ROOT}")
    target_link_libraries(${name} PUBLIC ${A_PUBLIC_DEPS} PRIVATE ${A_DEPS})
    corvel_warnings(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${CORVEL_SRC_ROOT}")
    target_link_libraries(${name} INTERFACE ${A_PUBLIC_DEPS} ${A_DEPS})
  endif()
endfunction()

# The suite names of the GoogleTest cases in the given files. The files become
# configure inputs, so editing one re-runs the choice of programs for the
# sanitizer targets.
function(corvel_suite_names out)
  set(names)
  foreach(src IN LISTS ARGN)
    file(READ "${src}" text)
    string(REGEX MATCHALL "\n[ \t]*(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\\([ \t\n]*[A-Za-z0-9_]+" found "\n${text}")
    foreach(match IN LISTS found)
      string(REGEX REPLACE ".*\\([ \t\n]*" "" suite "${match}")
      list(APPEND names "${suite}")
    endforeach()
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ARGN})
  list(REMOVE_DUPLICATES names)
  set(${out} ${names} PARENT_SCOPE)
endfunction()

function(corvel_test_program name)
  cmake_parse_arguments(A "" "DIR" "EXCLUDE;DEPS;SOURCES" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/${A_DIR}/*Test.cpp")
  foreach(ex IN LISTS A_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/tests/${A_DIR}/${ex}/")
  endforeach()
  list(APPEND srcs ${A_SOURCES})
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${A_DEPS} corvel_test_support GTest::gmock GTest::gtest_main)
  corvel_warnings(${name})
  corvel_suite_names(suites ${srcs})
  set(threads_suites ${suites})
  list(FILTER threads_suites INCLUDE REGEX "Threads$")
  if(threads_suites)
    add_dependencies(corvel_threads_tests ${name})
  endif()
  set(non_jvm_suites ${suites})
  list(FILTER non_jvm_suites EXCLUDE REGEX "Jvm$")
  if(non_jvm_suites)
    add_dependencies(corvel_non_jvm_tests ${name})
  endif()
  set(common DISCOVERY_TIMEOUT 120 WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(${name} ${common} TEST_FILTER "*Threads.*" PROPERTIES LABELS "threads")
  gtest_discover_tests(${name} ${common} TEST_FILTER "*Integration.*" PROPERTIES LABELS "integration")
  gtest_discover_tests(${name} ${common} TEST_FILTER "*Jvm.*" PROPERTIES LABELS "jvm")
  gtest_discover_tests(${name} ${common} TEST_FILTER "-*Threads.*:*Integration.*:*Jvm.*" PROPERTIES LABELS "unit")
endfunction()

function(corvel_benchmark name)
  cmake_parse_arguments(A "" "" "DEPS;SOURCES" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark)
  corvel_warnings(${name})
endfunction()

# corvel_fuzzer(NAME SOURCES ... DEPS ...): a libFuzzer target, run by `make fuzz`.
function(corvel_fuzzer name)
  cmake_parse_arguments(A "" "" "DEPS;SOURCES" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  corvel_warnings(${name})
  set_property(GLOBAL APPEND PROPERTY CORVEL_FUZZERS ${name})
endfunction()

# corvel_native_plugin(NAME ENTRY_POINTS <file> [EXTRA_EXPORTS <name>...] SOURCES ...)
#   A C shared library of its own for the test programs to load from their
#   folder: it exports exactly the names listed in the file (one a line) and
#   the extra ones, and links with no undefined names outside a sanitizer run.
function(corvel_native_plugin name)
  cmake_parse_arguments(A "" "ENTRY_POINTS" "EXTRA_EXPORTS;SOURCES" ${ARGN})
  file(STRINGS "${A_ENTRY_POINTS}" entry_points)
  set(map "{\n  global:\n")
  foreach(export IN LISTS A_EXTRA_EXPORTS entry_points)
    string(APPEND map "    ${export};\n")
  endforeach()
  string(APPEND map "  local: *;\n};\n")
  set(map_file "${CMAKE_CURRENT_BINARY_DIR}/${name}.map")
  file(CONFIGURE OUTPUT "${map_file}" CONTENT "${map}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${A_ENTRY_POINTS}")
  add_library(${name} SHARED ${A_SOURCES})
  set_target_properties(${name} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests"
    LINK_DEPENDS "${map_file}"
    CORVEL_ENTRY_POINTS "${A_ENTRY_POINTS}")
  target_link_options(${name} PRIVATE "-Wl,--version-script=${map_file}")
  # Under a sanitizer its runtime comes with the program that loads the library.
  if(NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
    target_link_options(${name} PRIVATE "-Wl,--no-undefined")
  endif()
  corvel_warnings(${name})
endfunction()
