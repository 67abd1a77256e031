# What scripts/package.sh takes from a build: the version and where the build put each
# shipped file, and the mode list for the package's texts (cmake/Modes.cmake). Written at
# generation time, so the script never guesses a path.
if(NOT APPLE)
    file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/package.env" CONTENT
"version='${PROJECT_VERSION}'
vst3_bundle='${TESS_VST3_BUNDLE}'
lv2_bundle='${TESS_LV2_BUNDLE}'
clap_bundle='${TESS_CLAP_FILE}'
standalone='$<TARGET_FILE:TessModulation_Standalone>'
render='$<TARGET_FILE:tess-render>'
vst3_presets='${CMAKE_BINARY_DIR}/presets/vst3'
sanitize='${TESS_SANITIZE}'
fuzzers='$<BOOL:${TESS_BUILD_FUZZERS}>'
processor='${CMAKE_SYSTEM_PROCESSOR}'
mode_list='${TESS_MODE_LIST}'
mode_list_capitalised='${TESS_MODE_LIST_CAPITALISED}'
mode_count='${TESS_MODE_COUNT_WORD}'
mode_keywords='${TESS_MODE_KEYWORDS}'
")
endif()
