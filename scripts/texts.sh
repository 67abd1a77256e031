# Sourced by the scripts that install the packaging texts (package.sh, install-user.sh),
# after the build's package.env: fill_texts [SED_OPTIONS] FILE prints FILE with the
# build's version and its mode list (read from the mode table, cmake/Modes.cmake) in
# place of @VERSION@, @MODE_COUNT@, @MODE_LIST@, @MODE_LIST_CAPITALISED@ and
# @MODE_KEYWORDS@.
fill_texts() {
    sed -e "s/@VERSION@/$version/" -e "s/@MODE_COUNT@/$mode_count/" -e "s/@MODE_LIST@/$mode_list/" \
        -e "s/@MODE_LIST_CAPITALISED@/$mode_list_capitalised/" -e "s/@MODE_KEYWORDS@/$mode_keywords/" "$@"
}
