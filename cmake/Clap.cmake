# The CLAP plug-in: our own entry (source/clap) around the shared code library. JUCE 8 has
# no CLAP client. The CLAP headers are only needed to build; scripts/fetch-clap.sh puts
# them into third_party/clap (scripts/build.sh and scripts/test.sh run it).

# Stored by hosts in projects: never change it.
set(TESS_CLAP_ID "com.tessavane.tessmodulation")

set(TESS_CLAP_INCLUDE_DIR "${PROJECT_SOURCE_DIR}/third_party/clap/include" CACHE PATH "Folder holding the CLAP 1.1 headers (clap/entry.h ...)")
if(NOT EXISTS "${TESS_CLAP_INCLUDE_DIR}/clap/entry.h")
    message(FATAL_ERROR "The CLAP headers were not found in ${TESS_CLAP_INCLUDE_DIR}: run scripts/fetch-clap.sh, "
                        "or set TESS_CLAP_INCLUDE_DIR")
endif()

# The wrapper's objects, shared by the plug-in and the tests that drive it in-process.
file(GLOB TESS_CLAP_SOURCES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/source/clap/*.cpp")
add_library(tess_clap OBJECT ${TESS_CLAP_SOURCES})
tess_use_shared_code(tess_clap)
target_include_directories(tess_clap SYSTEM PUBLIC "${TESS_CLAP_INCLUDE_DIR}")
target_include_directories(tess_clap PUBLIC "${PROJECT_SOURCE_DIR}/source/clap")
target_compile_definitions(tess_clap PRIVATE TESS_CLAP_ID="${TESS_CLAP_ID}")
set_target_properties(tess_clap PROPERTIES
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN TRUE)
tess_warnings(${TESS_CLAP_SOURCES})

# One file, "Tess Modulation.clap", beside the other formats' bundles. It exports
# clap_entry and nothing else: the C++ library's template code and the DSP library's
# functions stay inside, so that they cannot bind to another plug-in's copies in the host.
set(TESS_CLAP_EXPORTS "${CMAKE_CURRENT_BINARY_DIR}/clap-exports.map")
file(WRITE "${TESS_CLAP_EXPORTS}" "{ global: clap_entry; local: *; };\n")
add_library(TessModulation_CLAP MODULE $<TARGET_OBJECTS:tess_clap>)
target_link_libraries(TessModulation_CLAP PRIVATE TessModulation)
target_link_options(TessModulation_CLAP PRIVATE "-Wl,--no-undefined" "-Wl,--version-script=${TESS_CLAP_EXPORTS}")
set_property(TARGET TessModulation_CLAP APPEND PROPERTY LINK_DEPENDS "${TESS_CLAP_EXPORTS}")
set_target_properties(TessModulation_CLAP PROPERTIES
    PREFIX ""
    SUFFIX ".clap"
    OUTPUT_NAME "Tess Modulation"
    LIBRARY_OUTPUT_DIRECTORY "${TESS_ARTEFACTS_DIR}/CLAP")
set(TESS_CLAP_FILE "${TESS_ARTEFACTS_DIR}/CLAP/Tess Modulation.clap")
