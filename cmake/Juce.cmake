# Locates JUCE 8, in this order:
#   1. TESS_JUCE_DIR, a JUCE 8 source checkout of the user's (for example on macOS);
#   2. third_party/juce, the Debian source package that scripts/fetch-juce.sh unpacks;
#   3. an installed JUCE 8 CMake package (find_package).

set(TESS_JUCE_DIR "" CACHE PATH "Path to a JUCE 8 source checkout (optional)")

set(_tess_bundled_juce "${PROJECT_SOURCE_DIR}/third_party/juce")

if(TESS_JUCE_DIR)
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
