# Helpers shared by the folders' CMakeLists.

# Line tables are enough for backtraces; full debug information doubles the time spent
# writing objects and linking on a two-core machine.
set(ZENDREL_DEBUG_INFO $<$<CONFIG:RelWithDebInfo>:-g1>)

# Warnings and sanitizer flags for the project's own code.
function(zendrel_project_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra ${ZENDREL_DEBUG_INFO})
  if(ZENDREL_SANITIZER STREQUAL "realtime")
    target_compile_definitions(${target} PUBLIC ZENDREL_RTSAN=1)
  endif()
endfunction()

# zendrel_add_library(name DIR folder DEPS libs...)
# A static library from every .cpp in the folder (subfolders included).
function(zendrel_add_library name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${ARG_DIR}/*.cpp")
  if(NOT sources)
    # Headers only so far.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${name} INTERFACE zendrel_juce ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC zendrel_juce ${ARG_DEPS})
  zendrel_project_options(${name})
  list(LENGTH sources count)
  if(count GREATER 8)
    target_precompile_headers(${name} PRIVATE ${ZENDREL_JUCE_HEADERS})
  endif()
endfunction()

# zendrel_add_test_suite(name SOURCES files... DEPS libs... [LABELS labels...] [RUN_SERIAL])
# One GoogleTest executable; each test case becomes one CTest test. RUN_SERIAL cases run while
# no other test runs (they change state every test process shares, such as the X keyboard).
function(zendrel_add_test_suite name)
  cmake_parse_arguments(ARG "RUN_SERIAL" "" "SOURCES;DEPS;LABELS" ${ARGN})
  set(serial FALSE)
  if(ARG_RUN_SERIAL)
    set(serial TRUE)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE zendrel_test_main ${ARG_DEPS})
  zendrel_project_options(${name})
  # Test code itself does little arithmetic: optimising it lightly halves its compile time,
  # while the code under test keeps its own optimisation.
  target_compile_options(${name} PRIVATE -O1)
  target_precompile_headers(${name} PRIVATE ${ZENDREL_JUCE_HEADERS} <gtest/gtest.h> <gmock/gmock.h>)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT 600 RUN_SERIAL ${serial} RESOURCE_GROUPS display:1
    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}")
endfunction()

# Every tests/<folder>/*Tests.cpp file of a folder goes into one suite linked against DEPS:
# one executable per folder keeps the links (each pulls in JUCE) few on a two-core machine.
function(zendrel_add_test_folder folder)
  cmake_parse_arguments(ARG "" "" "DEPS;LABELS" ${ARGN})
  file(GLOB test_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*Tests.cpp")
  if(test_sources)
    zendrel_add_test_suite(zendrel_${folder}_tests SOURCES ${test_sources} DEPS ${ARG_DEPS}
                           LABELS ${folder} ${ARG_LABELS})
  endif()
endfunction()
