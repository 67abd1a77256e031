#pragma once

// The formulas and kernels are small functions meant to melt into the kernels' loops;
// compilers sometimes keep one out of line, which costs a call per vector.
#if defined(__GNUC__)
 #define TESS_ALWAYS_INLINE inline __attribute__ ((always_inline))
 #define TESS_NEVER_INLINE __attribute__ ((noinline))
#else
 #define TESS_ALWAYS_INLINE inline
 #define TESS_NEVER_INLINE
#endif
