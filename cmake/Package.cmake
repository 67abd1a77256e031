# What scripts/package.sh takes from a build: the version and where the build put each
# shipped file. Written at generation time, so the script never guesses a path.
if(NOT APPLE)
    file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/package.env" CONTENT
"version='${PROJECT_VERSION}'
vst3_bundle='${TESS_VST3_BUNDLE}'
lv2_bundle='${TESS_LV2_BUNDLE}'
clap_file='${TESS_CLAP_FILE}'
standalone='$<TARGET_FILE:TessModulation_Standalone>'
render='$<TARGET_FILE:tess-render>'
vst3_presets='${CMAKE_BINARY_DIR}/presets/vst3'
sanitize='${TESS_SANITIZE}'
")
endif()
