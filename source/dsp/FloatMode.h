#pragma once

// Flushing denormals to zero for the duration of a block, as juce::ScopedNoDenormals does:
// on x86-64 through MXCSR (flush-to-zero and denormals-are-zero), on aarch64 through FPCR
// (flush-to-zero, bit 24). Hosts usually have the mode set already, so the register is
// written only when it differs: writing it stalls the processor for a while.

#if defined(__x86_64__) || defined(_M_X64) || defined(__SSE__)
 #include <xmmintrin.h>
 #define TESS_FLOAT_MODE_MXCSR 1
#elif defined(__aarch64__)
 #include <cstdint>
 #define TESS_FLOAT_MODE_FPCR 1
#endif

namespace tessdsp
{
class ScopedFlushDenormals
{
public:
    ScopedFlushDenormals()
    {
#if defined(TESS_FLOAT_MODE_MXCSR)
        previous = _mm_getcsr();
        if ((previous & kFlushBits) != kFlushBits)
            _mm_setcsr (previous | kFlushBits);
#elif defined(TESS_FLOAT_MODE_FPCR)
        __asm__ __volatile__ ("mrs %0, fpcr" : "=r"(previous));
        if ((previous & kFlushBits) != kFlushBits)
            __asm__ __volatile__ ("msr fpcr, %0" : : "r"(previous | kFlushBits));
#endif
    }

    ~ScopedFlushDenormals()
    {
#if defined(TESS_FLOAT_MODE_MXCSR)
        if ((previous & kFlushBits) != kFlushBits)
            _mm_setcsr (previous);
#elif defined(TESS_FLOAT_MODE_FPCR)
        if ((previous & kFlushBits) != kFlushBits)
            __asm__ __volatile__ ("msr fpcr, %0" : : "r"(previous));
#endif
    }

    ScopedFlushDenormals (const ScopedFlushDenormals&) = delete;
    ScopedFlushDenormals& operator= (const ScopedFlushDenormals&) = delete;

private:
#if defined(TESS_FLOAT_MODE_MXCSR)
    static constexpr unsigned int kFlushBits = 0x8040u; // flush-to-zero | denormals-are-zero
    unsigned int previous = 0;
#elif defined(TESS_FLOAT_MODE_FPCR)
    static constexpr uint64_t kFlushBits = uint64_t { 1 } << 24; // FZ
    uint64_t previous = 0;
#endif
};
} // namespace tessdsp
