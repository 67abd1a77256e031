// The block passes for SSE2, which every x86-64 processor has.
#define TESS_IMPL_SIMD Sse2
#define TESS_IMPL_TARGET
#define TESS_IMPL_NAMESPACE sse2
#define TESS_IMPL_NAME "sse2"
#include "BlockKernelsImpl.h"

namespace tessdsp
{
const BlockKernels& sse2Kernels() { return sse2::kernelTable(); }
} // namespace tessdsp
