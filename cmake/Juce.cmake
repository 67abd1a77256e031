# Locates JUCE 8, in this order:
#   1. TESS_JUCE_DIR, a JUCE 8 source checkout of the user's (for example on macOS);
#   2. third_party/juce, the Debian source package that scripts/fetch-juce.sh unpacks;
#   3. an installed JUCE 8 CMake package (find_package).

set(TESS_JUCE_DIR "" CACHE PATH "Path to a JUCE 8 source checkout (optional)")

set(_tess_bundled_juce "${PROJECT_SOURCE_DIR}/third_party/juce")

# JUCE's code generator, juceaide, runs on the build machine. JUCE builds one for every
# build folder at configure time; a cross build (say for arm64) can take the one of a
# native build of this project instead, named by TESS_NATIVE_BUILD_DIR, so that it is
# compiled once for both.
set(TESS_NATIVE_BUILD_DIR "" CACHE PATH "A configured native build of this project whose juceaide a cross build uses (optional)")
set(_tess_native_juceaide "")
if(CMAKE_CROSSCOMPILING AND TESS_NATIVE_BUILD_DIR)
    set(_tess_tools_export "${TESS_NATIVE_BUILD_DIR}/juce/tools/JUCEToolsExport.cmake")
    if(NOT EXISTS "${_tess_tools_export}")
        message(FATAL_ERROR "TESS_NATIVE_BUILD_DIR (${TESS_NATIVE_BUILD_DIR}) has no juceaide: configure it first")
    endif()
    include("${_tess_tools_export}")
    get_target_property(_tess_native_juceaide juce_tools::juceaide IMPORTED_LOCATION_DEBUG)
endif()

if(_tess_native_juceaide AND NOT TESS_JUCE_DIR AND EXISTS "${_tess_bundled_juce}/CMakeLists.txt")
    # JUCE's own CMakeLists with its modules only (which skips building juceaide), then
    # its helper functions, which find juceaide as the imported target juce::juceaide.
    set(JUCE_MODULES_ONLY ON)
    add_subdirectory("${_tess_bundled_juce}" "${CMAKE_BINARY_DIR}/juce" EXCLUDE_FROM_ALL)
    include("${_tess_bundled_juce}/extras/Build/CMake/JUCEUtils.cmake")
    add_executable(juce::juceaide IMPORTED GLOBAL)
    set_target_properties(juce::juceaide PROPERTIES IMPORTED_LOCATION "${_tess_native_juceaide}")
    message(STATUS "Using the native build's juceaide: ${_tess_native_juceaide}")
elseif(TESS_JUCE_DIR)
    if(NOT EXISTS "${TESS_JUCE_DIR}/CMakeLists.txt")
        message(FATAL_ERROR "TESS_JUCE_DIR (${TESS_JUCE_DIR}) is not a JUCE source checkout")
    endif()
    add_subdirectory("${TESS_JUCE_DIR}" "${CMAKE_BINARY_DIR}/juce" EXCLUDE_FROM_ALL)
elseif(EXISTS "${_tess_bundled_juce}/CMakeLists.txt")
    add_subdirectory("${_tess_bundled_juce}" "${CMAKE_BINARY_DIR}/juce" EXCLUDE_FROM_ALL)
else()
    find_package(JUCE 8 CONFIG QUIET)
    if(NOT JUCE_FOUND)
        message(FATAL_ERROR
            "JUCE 8 was not found. Run scripts/fetch-juce.sh, or pass -DTESS_JUCE_DIR=/path/to/JUCE, "
            "or install a JUCE 8 CMake package.")
    endif()
endif()

if(DEFINED JUCE_VERSION AND JUCE_VERSION VERSION_LESS 8)
    message(FATAL_ERROR "JUCE 8 is required, found ${JUCE_VERSION}")
endif()
