# The DSP core: plain C++, no JUCE, testable on its own and on any architecture. The
# kernels are compiled once per instruction set (see source/dsp/Kernels*.cpp), each file
# choosing its own set, so the library itself needs no special flags.
include(Modes)

file(GLOB TESS_DSP_SOURCES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/source/dsp/*.cpp")
add_library(tess_dsp STATIC ${TESS_DSP_SOURCES})
target_include_directories(tess_dsp PUBLIC "${PROJECT_SOURCE_DIR}/source")
target_compile_features(tess_dsp PUBLIC cxx_std_17)
tess_warnings(${TESS_DSP_SOURCES})

# The engine is linked into shared plug-ins, where ELF lets another library replace any
# exported function; the compiler must then call even the engine's own functions through
# the PLT and may not inline them. Nothing replaces them, so let it call them directly.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(tess_dsp PRIVATE -fno-semantic-interposition)
endif()

# The engine calls no string or memory function of the C library that fortification could
# check (its copies are of fixed, known sizes), but _FORTIFY_SOURCE still changes how the
# compiler lays out the kernels: it picked register forms that valgrind cannot decode, so
# the instruction counts of the benchmarks could no longer be taken. The engine is built
# without it; everything else keeps Debian's hardening (cmake/Compiler.cmake).
# (Spelt apart: CMake drops an option that repeats an earlier one, the global -U included.)
target_compile_options(tess_dsp PRIVATE "SHELL:-U _FORTIFY_SOURCE")
