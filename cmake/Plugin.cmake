# The plug-in: a JUCE-free DSP library, the shared code library (processor, editor
# framework, product editor, JUCE modules) and the format wrappers around it (JUCE's for
# VST3, LV2 and the Standalone; our own for CLAP, in Clap.cmake).

set(TESS_COMPANY "Tessavane")
set(TESS_LV2_URI "https://tessavane.com/plugins/tess-modulation")

include(Dsp)

# --- Resources -------------------------------------------------------------------------
juce_add_binary_data(TessModulationData
    HEADER_NAME BinaryData.h
    NAMESPACE BinaryData
    SOURCES "${PROJECT_SOURCE_DIR}/resources/logo.png")

# --- The plug-in ------------------------------------------------------------------------
if(APPLE)
    set(TESS_FORMATS AU VST3 Standalone)
else()
    set(TESS_FORMATS VST3 LV2 Standalone)
endif()

# These identifiers are stored by hosts in projects: never change them once released.
juce_add_plugin(TessModulation
    PRODUCT_NAME "Tess Modulation"
    COMPANY_NAME "${TESS_COMPANY}"
    COMPANY_WEBSITE "https://tessavane.com"
    BUNDLE_ID "com.tessavane.tessmodulation"
    PLUGIN_MANUFACTURER_CODE Tssv
    PLUGIN_CODE TsMd
    DESCRIPTION "Stereo modulation effect: ${TESS_MODE_LIST_COMMAS}"
    FORMATS ${TESS_FORMATS}
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    AU_MAIN_TYPE kAudioUnitType_Effect
    AU_EXPORT_PREFIX Tess_ModulationAU
    VST3_CATEGORIES Fx Modulation
    LV2URI "${TESS_LV2_URI}"
    COPY_PLUGIN_AFTER_BUILD FALSE)

file(GLOB TESS_PLUGIN_SOURCES CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/source/*.cpp"
    "${PROJECT_SOURCE_DIR}/tess/*.cpp")
target_sources(TessModulation PRIVATE ${TESS_PLUGIN_SOURCES})
tess_warnings(${TESS_PLUGIN_SOURCES})

target_include_directories(TessModulation PUBLIC "${PROJECT_SOURCE_DIR}" "${PROJECT_SOURCE_DIR}/source")

# The Standalone's own main(), which answers --help and --version and refuses to start
# without an X display before JUCE's application starts (source/standalone/Main.cpp).
if(TARGET TessModulation_Standalone)
    target_sources(TessModulation_Standalone PRIVATE "${PROJECT_SOURCE_DIR}/source/standalone/Main.cpp")
    target_compile_definitions(TessModulation_Standalone PRIVATE JUCE_USE_CUSTOM_PLUGIN_STANDALONE_ENTRYPOINT=1)
    tess_warnings("${PROJECT_SOURCE_DIR}/source/standalone/Main.cpp")
endif()

find_package(PkgConfig REQUIRED)
pkg_check_modules(TESS_FLAC IMPORTED_TARGET flac)

# JUCE's JACK support needs JACK's header only (libjack-jackd2-dev on Debian).
set(TESS_JACK OFF)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    find_path(TESS_JACK_INCLUDE_DIR jack/jack.h)
    if(NOT TESS_JACK_INCLUDE_DIR)
        message(FATAL_ERROR "JACK's header jack/jack.h was not found: install libjack-jackd2-dev "
                            "(scripts/install-deps.sh does)")
    endif()
    set(TESS_JACK ON)
endif()

target_compile_definitions(TessModulation
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_USE_OGGVORBIS=0
        JUCE_USE_MP3AUDIOFORMAT=0
        JUCE_USE_FLAC=$<BOOL:${TESS_FLAC_FOUND}>
        # JACK for the Standalone, next to ALSA. JUCE opens libjack at run time, so no
        # binary links it, and the plug-ins never create audio devices.
        JUCE_JACK=$<BOOL:${TESS_JACK}>
        # Debian's JUCE defines a fallback LV2 URI before the generated one is seen.
        JucePlugin_LV2URI="${TESS_LV2_URI}")

target_link_libraries(TessModulation
    PRIVATE
        juce::juce_audio_utils
        juce::juce_audio_formats
        juce::juce_gui_extra
    PUBLIC
        tess_dsp
        TessModulationData
        juce::juce_recommended_config_flags)

if(TESS_FLAC_FOUND)
    target_link_libraries(TessModulation PUBLIC PkgConfig::TESS_FLAC)
endif()

# JUCE's FLAC reader shifts every decoded sample left to full scale, negative ones too:
# defined from C++20 on and two's complement with every compiler, but undefined in
# C++17, so the undefined-behaviour build would stop on the first negative sample of any
# FLAC file. That one check is off in that one function (tests/sanitizers/ubsan.ignore).
if(TESS_SANITIZE MATCHES "undefined" AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    get_target_property(_tess_juce_modules juce::juce_audio_formats INTERFACE_JUCE_MODULE_PATH)
    set_source_files_properties("${_tess_juce_modules}/juce_audio_formats/juce_audio_formats.cpp" PROPERTIES
        COMPILE_OPTIONS "-fsanitize-ignorelist=${PROJECT_SOURCE_DIR}/tests/sanitizers/ubsan.ignore")
endif()

# Lets a test, tool or benchmark use the shared code library without compiling the
# JUCE modules again: it sees the same headers and settings as the library and links
# the library's objects.
function(tess_use_shared_code target)
    target_link_libraries(${target} PRIVATE TessModulation)
    target_include_directories(${target} PRIVATE
        "${JUCE_MODULES_DIR}"
        $<TARGET_PROPERTY:TessModulation,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE
        $<TARGET_PROPERTY:TessModulation,COMPILE_DEFINITIONS>)
endfunction()

# --- Where the build puts what it ships -------------------------------------------------
# scripts/install-user.sh and scripts/package.sh find these through package.env
# (cmake/Package.cmake).
set(TESS_ARTEFACTS_DIR "$<TARGET_FILE_DIR:TessModulation>")
set(TESS_VST3_BUNDLE "${TESS_ARTEFACTS_DIR}/VST3/Tess Modulation.vst3")
set(TESS_LV2_BUNDLE "${TESS_ARTEFACTS_DIR}/LV2/Tess Modulation.lv2")

if(NOT APPLE)
    include(Clap)
endif()

# The factory presets as VST3 preset files (tools/CMakeLists.txt writes them). VST3 hosts
# look for a plug-in's presets under presets/<company>/<plug-in name> in their VST3 folders.
set(TESS_VST3_PRESETS_DIR "${CMAKE_BINARY_DIR}/presets/vst3")
