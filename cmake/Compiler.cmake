# Compiler settings shared by every target of the project.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    set(CMAKE_C_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
endif()

# The DSP results are specified operation by operation in single and double
# precision, so the compiler must neither fuse multiply-adds nor reassociate.
add_compile_options(-ffp-contract=off)

# Warnings for the project's own sources; JUCE's module sources are compiled into
# the shared code library too and keep JUCE's own settings.
set(TESS_WARNING_FLAGS -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
    -Wunused -Wimplicit-fallthrough)

function(tess_warnings)
    foreach(source IN LISTS ARGN)
        set_property(SOURCE "${source}" APPEND PROPERTY COMPILE_OPTIONS ${TESS_WARNING_FLAGS})
    endforeach()
endfunction()
