# The effect modes as the mode table (source/dsp/Modes.h) lists them, for what the build
# writes about the product: the plug-in's description, the package's texts and the
# benchmark's names. The table's rows start with the mode's name and its screen title, in
# quotes; a change of the table configures the build again. A test checks the list against
# the table itself (tests/dsp/ModeTableTests.cpp).

set(_tess_modes_header "${PROJECT_SOURCE_DIR}/source/dsp/Modes.h")
set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_tess_modes_header}")
file(STRINGS "${_tess_modes_header}" _tess_mode_rows REGEX "^ *\\{ \"[^\"]+\", \"[^\"]+\",")

set(TESS_MODE_NAMES "")
foreach(row IN LISTS _tess_mode_rows)
    string(REGEX REPLACE "^ *\\{ \"([^\"]+)\".*" "\\1" name "${row}")
    list(APPEND TESS_MODE_NAMES "${name}")
endforeach()
list(LENGTH TESS_MODE_NAMES TESS_MODE_COUNT)
if(TESS_MODE_COUNT LESS 1)
    message(FATAL_ERROR "no mode rows found in ${_tess_modes_header}")
endif()

# "chorus, flanger, ..., vibrato", "chorus, flanger, ... and vibrato" and the count in words.
string(TOLOWER "${TESS_MODE_NAMES}" _tess_lower)
list(JOIN _tess_lower ", " TESS_MODE_LIST_COMMAS)
list(POP_BACK _tess_lower _tess_last)
list(JOIN _tess_lower ", " _tess_head)
if(_tess_head STREQUAL "")
    set(TESS_MODE_LIST "${_tess_last}")
else()
    set(TESS_MODE_LIST "${_tess_head} and ${_tess_last}")
endif()
string(SUBSTRING "${TESS_MODE_LIST}" 0 1 _tess_first)
string(TOUPPER "${_tess_first}" _tess_first)
string(SUBSTRING "${TESS_MODE_LIST}" 1 -1 _tess_rest)
set(TESS_MODE_LIST_CAPITALISED "${_tess_first}${_tess_rest}")
string(TOLOWER "${TESS_MODE_NAMES}" TESS_MODE_KEYWORDS)
set(TESS_MODE_KEYWORDS "${TESS_MODE_KEYWORDS};")
set(_tess_count_words one two three four five six seven eight nine ten eleven twelve)
if(TESS_MODE_COUNT LESS_EQUAL 12)
    math(EXPR _tess_index "${TESS_MODE_COUNT} - 1")
    list(GET _tess_count_words ${_tess_index} TESS_MODE_COUNT_WORD)
else()
    set(TESS_MODE_COUNT_WORD "${TESS_MODE_COUNT}")
endif()

# One name a line, for scripts that loop over the modes (bench/callgrind.sh).
list(JOIN TESS_MODE_NAMES "\n" _tess_lines)
file(WRITE "${CMAKE_BINARY_DIR}/modes.txt" "${_tess_lines}\n")
