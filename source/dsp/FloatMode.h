#pragma once

#if defined(__SSE__) || defined(__x86_64__) || defined(_M_X64)
 #include <xmmintrin.h>
 #define TESS_HAS_MXCSR 1
#else
 #define TESS_HAS_MXCSR 0
#endif

namespace tessdsp
{
// Sets flush-to-zero and denormals-are-zero for its lifetime and restores the previous
// floating-point mode afterwards, as juce::ScopedNoDenormals does.
class ScopedFlushDenormals
{
public:
    ScopedFlushDenormals()
    {
#if TESS_HAS_MXCSR
        previous = _mm_getcsr();
        _mm_setcsr (previous | 0x8040u);
#endif
    }

    ~ScopedFlushDenormals()
    {
#if TESS_HAS_MXCSR
        _mm_setcsr (previous);
#endif
    }

    ScopedFlushDenormals (const ScopedFlushDenormals&) = delete;
    ScopedFlushDenormals& operator= (const ScopedFlushDenormals&) = delete;

private:
#if TESS_HAS_MXCSR
    unsigned int previous = 0;
#endif
};
} // namespace tessdsp
