// The block passes for AVX2, chosen at run time on processors that have it. Only the
// functions of this file are compiled for AVX2 (a function attribute, not a compiler
// flag), so nothing here can leak AVX2 instructions into code shared with other files.
#define TESS_IMPL_SIMD Avx2
#define TESS_IMPL_TARGET __attribute__ ((target ("avx2")))
#define TESS_IMPL_NAMESPACE avx2
#define TESS_IMPL_NAME "avx2"
#include "BlockKernelsImpl.h"

namespace tessdsp
{
const BlockKernels& avx2Kernels() { return avx2::kernelTable(); }

bool cpuHasAvx2()
{
#if defined(__GNUC__)
    return __builtin_cpu_supports ("avx2");
#else
    return false;
#endif
}
} // namespace tessdsp
