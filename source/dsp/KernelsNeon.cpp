// The kernels for NEON, which every aarch64 processor has.
#if defined(__aarch64__)

 #include "SimdNeon.h"

 #include "KernelsImpl.h"

namespace tessdsp
{
namespace
{
constexpr KernelSet kNeon = kernels::makeKernelSet<simd::LanesNeon, simd::LanesNeon, simd::LanesNeonSingle, simd::PairNeon> ("neon");
}

const KernelSet& neonKernels() { return kNeon; }
} // namespace tessdsp

#endif
