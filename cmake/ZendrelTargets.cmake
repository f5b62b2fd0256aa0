# Helpers shared by the folders' CMakeLists.

# Warnings and sanitizer flags for the project's own code.
function(zendrel_project_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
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
endfunction()

# zendrel_add_test_suite(name SOURCES files... DEPS libs... [LABELS labels...])
# One GoogleTest executable; each test case becomes one CTest test.
function(zendrel_add_test_suite name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE zendrel_test_main ${ARG_DEPS})
  zendrel_project_options(${name})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT 600
    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}")
endfunction()

# Every tests/<folder>/*Tests.cpp file becomes its own suite linked against DEPS.
function(zendrel_add_test_folder folder)
  cmake_parse_arguments(ARG "" "" "DEPS;LABELS" ${ARGN})
  file(GLOB test_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*Tests.cpp")
  foreach(src ${test_sources})
    get_filename_component(stem "${src}" NAME_WE)
    zendrel_add_test_suite(zendrel_${folder}_${stem} SOURCES "${src}" DEPS ${ARG_DEPS}
                           LABELS ${folder} ${ARG_LABELS})
  endforeach()
endfunction()
