// The kernels for processors with AVX2, chosen at run time. Only the code between
// the target pragmas is compiled for AVX2 (the lane types, the formulas and the kernels,
// all with internal linkage), so no AVX2 instruction can reach code that runs elsewhere;
// the standard headers are included before the region for the same reason.
#if defined(__x86_64__) || defined(_M_X64)

 #include "Kernels.h"
 #include "Waves.h"

 #include <array>
 #include <cmath>
 #include <cstdint>
 #include <cstring>
 #include <immintrin.h>
 #include <string_view>
 #include <utility>

 #if defined(__clang__)
  #pragma clang attribute push(__attribute__ ((target ("avx2"))), apply_to = function)
 #else
  #pragma GCC push_options
  #pragma GCC target("avx2")
 #endif

 #define TESS_SIMD_AVX2 1
 #include "SimdX86.h"

 #include "KernelsImpl.h"

namespace tessdsp
{
namespace
{
constexpr KernelSet kAvx2 = kernels::makeKernelSet<simd::Lanes8, simd::Lanes4, simd::Lanes4Single, simd::Pair4> ("avx2");
}
} // namespace tessdsp

 #if defined(__clang__)
  #pragma clang attribute pop
 #else
  #pragma GCC pop_options
 #endif

namespace tessdsp
{
const KernelSet& avx2Kernels() { return kAvx2; }

bool cpuHasAvx2()
{
 #if defined(__GNUC__)
    return __builtin_cpu_supports ("avx2");
 #else
    return false;
 #endif
}
} // namespace tessdsp

#endif
