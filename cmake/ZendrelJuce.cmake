# JUCE's modules are compiled once per build directory, into one static library that
# every project target links, so that a change in the project never recompiles JUCE.
set(ZENDREL_JUCE_MODULES
  juce::juce_core juce::juce_events juce::juce_data_structures
  juce::juce_audio_basics juce::juce_audio_formats juce::juce_audio_devices juce::juce_dsp)
# The modules' headers, parsed once per large target through a precompiled header.
set(ZENDREL_JUCE_HEADERS
  <juce_core/juce_core.h> <juce_events/juce_events.h> <juce_data_structures/juce_data_structures.h>
  <juce_audio_basics/juce_audio_basics.h> <juce_audio_formats/juce_audio_formats.h>
  <juce_audio_devices/juce_audio_devices.h> <juce_dsp/juce_dsp.h>)
if(ZENDREL_WITH_GUI)
  list(APPEND ZENDREL_JUCE_HEADERS
    <juce_graphics/juce_graphics.h> <juce_gui_basics/juce_gui_basics.h> <juce_gui_extra/juce_gui_extra.h>
    <juce_audio_processors/juce_audio_processors.h> <juce_audio_utils/juce_audio_utils.h>)
endif()

if(ZENDREL_WITH_GUI)
  list(APPEND ZENDREL_JUCE_MODULES
    juce::juce_graphics juce::juce_gui_basics juce::juce_gui_extra
    juce::juce_audio_processors juce::juce_audio_utils)
endif()

add_library(zendrel_juce STATIC)
target_link_libraries(zendrel_juce
  PRIVATE ${ZENDREL_JUCE_MODULES}
  PUBLIC juce::juce_recommended_config_flags)

target_compile_definitions(zendrel_juce PUBLIC
  JUCE_STANDALONE_APPLICATION=1
  JUCE_DISPLAY_SPLASH_SCREEN=0
  JUCE_REPORT_APP_USAGE=0
  JUCE_USE_FLAC=0
  JUCE_USE_OGGVORBIS=0
  JUCE_USE_MP3AUDIOFORMAT=0
  JUCE_USE_LAME_AUDIO_FORMAT=1
  JUCE_WEB_BROWSER=0
  JUCE_USE_CURL=0
  JUCE_JACK=1
  JUCE_ALSA=1
  JUCE_MODAL_LOOPS_PERMITTED=1
  JUCE_STRICT_REFCOUNTEDPOINTER=1)

# Consumers see the same module definitions and include paths as the library itself.
target_compile_definitions(zendrel_juce INTERFACE
  $<TARGET_PROPERTY:zendrel_juce,COMPILE_DEFINITIONS>)
target_include_directories(zendrel_juce INTERFACE
  $<TARGET_PROPERTY:zendrel_juce,INCLUDE_DIRECTORIES>)
# JUCE's own sources are not ours to keep warning-free.
set_target_properties(zendrel_juce PROPERTIES CXX_VISIBILITY_PRESET default)
target_compile_options(zendrel_juce PRIVATE -w $<$<CONFIG:RelWithDebInfo>:-g1>)

if(ZENDREL_WITH_GUI)
  # With the GUI modules in the build, JUCE's audio devices module refers to juce_graphics,
  # which needs the system libpng and libjpeg after JUCE's library on every link line.
  pkg_check_modules(ZENDREL_IMAGE_LIBS REQUIRED IMPORTED_TARGET libpng libjpeg)
  target_link_libraries(zendrel_juce INTERFACE PkgConfig::ZENDREL_IMAGE_LIBS)
endif()

if(ZENDREL_WITH_GUI)
  # JUCE 7.0.5 gives every Linux window a frame timer that runs at the display's rate for as long
  # as the window exists, so an idle program wakes a hundred times a second to paint nothing. The
  # patches in cmake/juce-patches let it rest while nothing waits to be painted, and keep one
  # image as large as the window for its paints. Only the files
  # they touch are compiled from a patched copy (with LF line ends, as the patches are written);
  # everything else is Debian's JUCE as it is.
  get_target_property(zendrel_juce_modules juce_gui_basics INTERFACE_JUCE_MODULE_PATH)
  set(gui_basics_original "${zendrel_juce_modules}/juce_gui_basics")
  set(gui_basics_work "${CMAKE_BINARY_DIR}/juce-patched/work/juce_gui_basics")
  set(gui_basics_patched "${CMAKE_BINARY_DIR}/juce-patched/juce_gui_basics")
  set(gui_basics_patched_files juce_gui_basics.cpp native/juce_linux_Windowing.cpp)
  file(REMOVE_RECURSE "${gui_basics_work}")
  foreach(file IN LISTS gui_basics_patched_files)
    file(READ "${gui_basics_original}/${file}" text)
    string(REPLACE "\r\n" "\n" text "${text}")
    file(WRITE "${gui_basics_work}/${file}" "${text}")
  endforeach()
  file(GLOB gui_basics_patches "${CMAKE_CURRENT_SOURCE_DIR}/cmake/juce-patches/*.patch")
  foreach(patch_file IN LISTS gui_basics_patches)
    execute_process(COMMAND patch -p1 --forward --silent -i "${patch_file}"
                    WORKING_DIRECTORY "${gui_basics_work}" RESULT_VARIABLE patch_result)
    if(NOT patch_result EQUAL 0)
      message(FATAL_ERROR "JUCE patch ${patch_file} does not apply to ${gui_basics_original}")
    endif()
  endforeach()
  # Copied only when changed, so that a new configure does not recompile the module.
  file(MAKE_DIRECTORY "${gui_basics_patched}/native")
  foreach(file IN LISTS gui_basics_patched_files)
    file(COPY_FILE "${gui_basics_work}/${file}" "${gui_basics_patched}/${file}" ONLY_IF_DIFFERENT)
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${gui_basics_patches})
  set_property(TARGET juce_gui_basics PROPERTY INTERFACE_SOURCES "${gui_basics_patched}/juce_gui_basics.cpp")
  # The copy's other includes are the module's own files.
  set_source_files_properties("${gui_basics_patched}/juce_gui_basics.cpp" PROPERTIES
    INCLUDE_DIRECTORIES "${gui_basics_original}")
endif()
