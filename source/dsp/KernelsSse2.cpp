// The kernels for SSE2, which every x86-64 processor has.
#if defined(__x86_64__) || defined(_M_X64)

 #define TESS_SIMD_AVX2 0
 #include "SimdX86.h"

 #include "KernelsImpl.h"

namespace tessdsp
{
namespace
{
constexpr KernelSet kSse2 = kernels::makeKernelSet<simd::Lanes4, simd::Lanes4, simd::Lanes4Single, simd::Pair4> ("sse2");
}

const KernelSet& sse2Kernels() { return kSse2; }
} // namespace tessdsp

#endif
