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

# Sanitizer builds: every target, JUCE included, is instrumented, so that a report can
# point into any of it. Used by scripts/test.sh for its AddressSanitizer and
# ThreadSanitizer passes.
set(TESS_SANITIZE "" CACHE STRING "Sanitizers for every target, e.g. address,undefined or thread")
if(TESS_SANITIZE)
    add_compile_options(-fsanitize=${TESS_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${TESS_SANITIZE})
    if(TESS_SANITIZE MATCHES "undefined")
        # The LV2 libraries inside JUCE (serd, sord, lilv) call C callbacks through
        # pointers of a compatible but different type, which this check reports.
        add_compile_options(-fno-sanitize=function)
    endif()
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND TESS_SANITIZE MATCHES "address")
        # The plug-in bundles are shared modules linked with --no-undefined: they and the
        # programs that load them share one sanitizer runtime, the shared one. (The
        # thread sanitizer's shared runtime starts too late for libstdc++; its build
        # makes only the test programs, which link the runtime statically.)
        execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libclang_rt.asan-x86_64.so
                        OUTPUT_VARIABLE TESS_SANITIZER_RUNTIME OUTPUT_STRIP_TRAILING_WHITESPACE)
        get_filename_component(TESS_SANITIZER_RUNTIME_DIR "${TESS_SANITIZER_RUNTIME}" DIRECTORY)
        add_link_options(-shared-libsan "-Wl,-rpath,${TESS_SANITIZER_RUNTIME_DIR}")
    endif()
endif()

# Coverage instrumentation for the libFuzzer targets (clang only).
option(TESS_BUILD_FUZZERS "Build the libFuzzer targets (needs clang)" OFF)
if(TESS_BUILD_FUZZERS)
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Debian's usual hardening for what ships: checked string and memory functions where the
# compiler can see the sizes (optimised builds only, where _FORTIFY_SOURCE works), and
# relocations resolved and made read-only at load time. The sanitizer builds keep their own
# runtime's versions of those functions.
if(NOT APPLE AND NOT TESS_SANITIZE AND NOT TESS_BUILD_FUZZERS)
    add_compile_options($<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE> $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
    add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
