// The kernels in plain scalar code: the fallback for processors without a vector unit we
// support, and a second opinion in the tests.
#include "SimdScalar.h"

#include "KernelsImpl.h"

namespace tessdsp
{
namespace
{
constexpr KernelSet kScalar = kernels::makeKernelSet<simd::ScalarLanes, simd::ScalarLanes, simd::ScalarLanes, simd::Pair2> ("scalar");
}

const KernelSet& scalarKernels() { return kScalar; }

const KernelSet& bestKernels()
{
#if defined(__x86_64__) || defined(_M_X64)
    return cpuHasAvx2() ? avx2Kernels() : sse2Kernels();
#elif defined(__aarch64__)
    return neonKernels();
#else
    return scalarKernels();
#endif
}
} // namespace tessdsp
