/*
 * Gives block kernels one vocabulary of vector operations at two widths: Sse2 handles four floats
 * per step and Avx2 eight, under the same names and without state, so a template can take either
 * as its parameter and advance by width. Comparisons return masks held in the vector type itself,
 * which select and the bit operations consume. roundToInt turns float positions into integer
 * lanes, and taps uses such lanes to fetch neighbouring samples. lastLane of one vector feeds
 * shiftIn of the next, which carries a signal across vector borders.
 */
#pragma once

// Thin wrappers over SSE2 (the x86-64 baseline) and AVX2, so that the block kernels can
// be written once as templates over the vector width. Every operation is a plain IEEE
// operation (no fused multiply-add), so both widths give bit-identical results.
//
// The AVX2 functions carry a target attribute rather than the whole program being
// compiled for AVX2: the binary runs on any x86-64 processor and the AVX2 kernels are
// chosen at run time only where the processor has them.

#include <cstdint>
#include <emmintrin.h>
#include <immintrin.h>

#if defined(__GNUC__)
 // always_inline works only when the calling function is itself compiled for AVX2, so a kernel
 // using Avx2 must carry this target too or GCC rejects the call. The target names avx2 but not
 // fma.
 #define TESS_AVX2_TARGET __attribute__ ((target ("avx2"), always_inline))
 #define TESS_INLINE __attribute__ ((always_inline))
#else
 #define TESS_AVX2_TARGET
 #define TESS_INLINE
#endif

namespace tessdsp::simd
{
struct Sse2
{
    static constexpr int width = 4;
    using V = __m128;
    using I = __m128i;
    using D = __m128d;

    TESS_INLINE static inline V set1 (float x) { return _mm_set1_ps (x); }
    TESS_INLINE static inline V zero() { return _mm_setzero_ps(); }
    TESS_INLINE static inline V load (const float* p) { return _mm_loadu_ps (p); }
    TESS_INLINE static inline void store (float* p, V v) { _mm_storeu_ps (p, v); }
    TESS_INLINE static inline V add (V a, V b) { return _mm_add_ps (a, b); }
    TESS_INLINE static inline V sub (V a, V b) { return _mm_sub_ps (a, b); }
    TESS_INLINE static inline V mul (V a, V b) { return _mm_mul_ps (a, b); }
    TESS_INLINE static inline V div (V a, V b) { return _mm_div_ps (a, b); }
    // When either operand is NaN, or both are zeros, the x86 instruction returns the second one,
    // b. Operand order therefore matters: max (x, lo) turns a NaN x into lo, while max (lo, x)
    // lets the NaN through. The AVX forms follow the same rule.
    TESS_INLINE static inline V min (V a, V b) { return _mm_min_ps (a, b); }
    TESS_INLINE static inline V max (V a, V b) { return _mm_max_ps (a, b); }
    TESS_INLINE static inline V bitAnd (V a, V b) { return _mm_and_ps (a, b); }
    TESS_INLINE static inline V bitOr (V a, V b) { return _mm_or_ps (a, b); }
    TESS_INLINE static inline V bitXor (V a, V b) { return _mm_xor_ps (a, b); }
    // A lane that compares true becomes all ones, a false one all zeros. NaN makes these three
    // comparisons false.
    TESS_INLINE static inline V lessThan (V a, V b) { return _mm_cmplt_ps (a, b); }
    TESS_INLINE static inline V greaterThan (V a, V b) { return _mm_cmpgt_ps (a, b); }
    TESS_INLINE static inline V equal (V a, V b) { return _mm_cmpeq_ps (a, b); }
    // mask ? b : a
    TESS_INLINE static inline V select (V mask, V a, V b) { return _mm_or_ps (_mm_andnot_ps (mask, a), _mm_and_ps (mask, b)); }
    TESS_INLINE static inline V abs (V a) { return _mm_andnot_ps (_mm_set1_ps (-0.0f), a); }

    // Round to nearest (ties to even, the default mode) and convert.
    TESS_INLINE static inline I roundToInt (V a) { return _mm_cvtps_epi32 (a); }
    TESS_INLINE static inline V toFloat (I a) { return _mm_cvtepi32_ps (a); }
    TESS_INLINE static inline I iset1 (int x) { return _mm_set1_epi32 (x); }
    TESS_INLINE static inline I iadd (I a, I b) { return _mm_add_epi32 (a, b); }
    TESS_INLINE static inline I isub (I a, I b) { return _mm_sub_epi32 (a, b); }
    TESS_INLINE static inline I iand (I a, I b) { return _mm_and_si128 (a, b); }
    TESS_INLINE static inline I ramp() { return _mm_setr_epi32 (0, 1, 2, 3); }
    TESS_INLINE static inline V asFloat (I a) { return _mm_castsi128_ps (a); }
    TESS_INLINE static inline I asInt (V a) { return _mm_castps_si128 (a); }
    // Together with asFloat this can build powers of two from exponent bits: 1 + 127 = 128,
    // shifted left by 23, reads back as 2.0f.
    TESS_INLINE static inline I shiftLeft (I a, int bits) { return _mm_slli_epi32 (a, bits); }

    // floor() without SSE4.1: truncate, then step down where truncation went up.
    TESS_INLINE static inline V floor (V a)
    {
        // -1.5 truncates to -1, which is greater than -1.5, so 1 is subtracted and the result is
        // -2; 1.5 truncates to 1 and stays. The trip through int32 limits a to magnitudes below
        // 2^31.
        const V truncated = _mm_cvtepi32_ps (_mm_cvttps_epi32 (a));
        return _mm_sub_ps (truncated, _mm_and_ps (_mm_cmpgt_ps (truncated, a), _mm_set1_ps (1.0f)));
    }

    // The four interpolation taps line[first + 0 .. 3] for every lane. `first` is already
    // wrapped into the line; the line carries a copy of its first samples after its end,
    // so four neighbouring samples can always be loaded at once.
    TESS_INLINE static inline void taps (const float* line, I first, V& ym1, V& y0, V& y1, V& y2)
    {
        alignas (16) int32_t base[4];
        _mm_store_si128 (reinterpret_cast<__m128i*> (base), first);
        // Each load reads four floats from its index on. With a line of 1024 samples an index of
        // 1023 reads up to line[1026], so at least three copied samples must follow the end.
        __m128 r0 = _mm_loadu_ps (line + base[0]);
        __m128 r1 = _mm_loadu_ps (line + base[1]);
        __m128 r2 = _mm_loadu_ps (line + base[2]);
        __m128 r3 = _mm_loadu_ps (line + base[3]);
        _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
        ym1 = r0;
        y0 = r1;
        y1 = r2;
        y2 = r3;
    }

    // (first, v[0], v[1], v[2]): the previous sample of every lane.
    TESS_INLINE static inline V shiftIn (float first, V v)
    {
        // Lane 0 sits in the lowest bytes, so a left shift by 4 bytes moves (a, b, c, d) to (0, a,
        // b, c) and drops d. The zero is then replaced by first.
        const V shifted = _mm_castsi128_ps (_mm_slli_si128 (_mm_castps_si128 (v), 4));
        return _mm_move_ss (shifted, _mm_set_ss (first));
    }

    TESS_INLINE static inline float lastLane (V v) { return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, _MM_SHUFFLE (3, 3, 3, 3))); }

    TESS_INLINE static inline float maxLane (V v)
    {
        // Folds the upper pair onto the lower, then lane 1 onto lane 0: (1, 7, 3, 5) gives 3 and
        // 7, then 7.
        v = _mm_max_ps (v, _mm_movehl_ps (v, v));
        v = _mm_max_ss (v, _mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1)));
        return _mm_cvtss_f32 (v);
    }

    // Double precision halves, for the few functions evaluated in double.
    TESS_INLINE static inline D dset1 (double x) { return _mm_set1_pd (x); }
    TESS_INLINE static inline void toDouble (V a, D& low, D& high)
    {
        // _mm_cvtps_pd converts just the two low floats, so the upper pair is first moved down for
        // high.
        low = _mm_cvtps_pd (a);
        high = _mm_cvtps_pd (_mm_movehl_ps (a, a));
    }
    TESS_INLINE static inline V fromDouble (D low, D high) { return _mm_movelh_ps (_mm_cvtpd_ps (low), _mm_cvtpd_ps (high)); }
    TESS_INLINE static inline D dadd (D a, D b) { return _mm_add_pd (a, b); }
    TESS_INLINE static inline D dsub (D a, D b) { return _mm_sub_pd (a, b); }
    TESS_INLINE static inline D dmul (D a, D b) { return _mm_mul_pd (a, b); }
    TESS_INLINE static inline D ddiv (D a, D b) { return _mm_div_pd (a, b); }
    TESS_INLINE static inline D dgreaterThan (D a, D b) { return _mm_cmpgt_pd (a, b); }
    TESS_INLINE static inline D dselect (D mask, D a, D b) { return _mm_or_pd (_mm_andnot_pd (mask, a), _mm_and_pd (mask, b)); }
};

// Eight-lane counterpart of Sse2. Running these instructions on a processor without AVX2 can raise
// an illegal instruction fault, so the check must come before a kernel is entered.
struct Avx2
{
    static constexpr int width = 8;
    using V = __m256;
    using I = __m256i;
    using D = __m256d;

    TESS_AVX2_TARGET static inline V set1 (float x) { return _mm256_set1_ps (x); }
    TESS_AVX2_TARGET static inline V zero() { return _mm256_setzero_ps(); }
    TESS_AVX2_TARGET static inline V load (const float* p) { return _mm256_loadu_ps (p); }
    TESS_AVX2_TARGET static inline void store (float* p, V v) { _mm256_storeu_ps (p, v); }
    TESS_AVX2_TARGET static inline V add (V a, V b) { return _mm256_add_ps (a, b); }
    TESS_AVX2_TARGET static inline V sub (V a, V b) { return _mm256_sub_ps (a, b); }
    TESS_AVX2_TARGET static inline V mul (V a, V b) { return _mm256_mul_ps (a, b); }
    TESS_AVX2_TARGET static inline V div (V a, V b) { return _mm256_div_ps (a, b); }
    TESS_AVX2_TARGET static inline V min (V a, V b) { return _mm256_min_ps (a, b); }
    TESS_AVX2_TARGET static inline V max (V a, V b) { return _mm256_max_ps (a, b); }
    TESS_AVX2_TARGET static inline V bitAnd (V a, V b) { return _mm256_and_ps (a, b); }
    TESS_AVX2_TARGET static inline V bitOr (V a, V b) { return _mm256_or_ps (a, b); }
    TESS_AVX2_TARGET static inline V bitXor (V a, V b) { return _mm256_xor_ps (a, b); }
    TESS_AVX2_TARGET static inline V lessThan (V a, V b) { return _mm256_cmp_ps (a, b, _CMP_LT_OQ); }
    TESS_AVX2_TARGET static inline V greaterThan (V a, V b) { return _mm256_cmp_ps (a, b, _CMP_GT_OQ); }
    TESS_AVX2_TARGET static inline V equal (V a, V b) { return _mm256_cmp_ps (a, b, _CMP_EQ_OQ); }
    // The blend looks only at the top bit of a mask lane, while Sse2 mixes bit by bit. The two
    // agree for masks made by the comparisons, not for arbitrary bit patterns.
    TESS_AVX2_TARGET static inline V select (V mask, V a, V b) { return _mm256_blendv_ps (a, b, mask); }
    TESS_AVX2_TARGET static inline V abs (V a) { return _mm256_andnot_ps (_mm256_set1_ps (-0.0f), a); }

    TESS_AVX2_TARGET static inline I roundToInt (V a) { return _mm256_cvtps_epi32 (a); }
    TESS_AVX2_TARGET static inline V toFloat (I a) { return _mm256_cvtepi32_ps (a); }
    TESS_AVX2_TARGET static inline I iset1 (int x) { return _mm256_set1_epi32 (x); }
    TESS_AVX2_TARGET static inline I iadd (I a, I b) { return _mm256_add_epi32 (a, b); }
    TESS_AVX2_TARGET static inline I isub (I a, I b) { return _mm256_sub_epi32 (a, b); }
    TESS_AVX2_TARGET static inline I iand (I a, I b) { return _mm256_and_si256 (a, b); }
    TESS_AVX2_TARGET static inline I ramp() { return _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7); }
    TESS_AVX2_TARGET static inline V asFloat (I a) { return _mm256_castsi256_ps (a); }
    TESS_AVX2_TARGET static inline I asInt (V a) { return _mm256_castps_si256 (a); }
    TESS_AVX2_TARGET static inline I shiftLeft (I a, int bits) { return _mm256_slli_epi32 (a, bits); }
    TESS_AVX2_TARGET static inline V floor (V a) { return _mm256_floor_ps (a); }

    TESS_AVX2_TARGET static inline void taps (const float* line, I first, V& ym1, V& y0, V& y1, V& y2)
    {
        // The scale of 4 is the size of a float in bytes. Moving the base pointer by one float per
        // tap reuses the same indices, so lane j reads line[first_j] to line[first_j + 3], as in
        // Sse2.
        ym1 = _mm256_i32gather_ps (line, first, 4);
        y0 = _mm256_i32gather_ps (line + 1, first, 4);
        y1 = _mm256_i32gather_ps (line + 2, first, 4);
        y2 = _mm256_i32gather_ps (line + 3, first, 4);
    }

    TESS_AVX2_TARGET static inline V shiftIn (float first, V v)
    {
        // A byte shift of a 256-bit register works within its 128-bit halves and would lose lane 3
        // instead of moving it to lane 4, hence the full permutation. Lane 7 lands in lane 0,
        // where blend mask 1 replaces it with first.
        const V rotated = _mm256_permutevar8x32_ps (v, _mm256_setr_epi32 (7, 0, 1, 2, 3, 4, 5, 6));
        return _mm256_blend_ps (rotated, _mm256_set1_ps (first), 1);
    }

    TESS_AVX2_TARGET static inline float lastLane (V v)
    {
        return _mm_cvtss_f32 (_mm_shuffle_ps (_mm256_extractf128_ps (v, 1), _mm256_extractf128_ps (v, 1), _MM_SHUFFLE (3, 3, 3, 3)));
    }

    TESS_AVX2_TARGET static inline float maxLane (V v)
    {
        __m128 m = _mm_max_ps (_mm256_castps256_ps128 (v), _mm256_extractf128_ps (v, 1));
        m = _mm_max_ps (m, _mm_movehl_ps (m, m));
        m = _mm_max_ss (m, _mm_shuffle_ps (m, m, _MM_SHUFFLE (1, 1, 1, 1)));
        return _mm_cvtss_f32 (m);
    }

    TESS_AVX2_TARGET static inline D dset1 (double x) { return _mm256_set1_pd (x); }
    TESS_AVX2_TARGET static inline void toDouble (V a, D& low, D& high)
    {
        low = _mm256_cvtps_pd (_mm256_castps256_ps128 (a));
        high = _mm256_cvtps_pd (_mm256_extractf128_ps (a, 1));
    }
    TESS_AVX2_TARGET static inline V fromDouble (D low, D high)
    {
        // The cast leaves the upper half undefined; the insert fills it with the four floats from
        // high.
        return _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm256_cvtpd_ps (low)), _mm256_cvtpd_ps (high), 1);
    }
    TESS_AVX2_TARGET static inline D dadd (D a, D b) { return _mm256_add_pd (a, b); }
    TESS_AVX2_TARGET static inline D dsub (D a, D b) { return _mm256_sub_pd (a, b); }
    TESS_AVX2_TARGET static inline D dmul (D a, D b) { return _mm256_mul_pd (a, b); }
    TESS_AVX2_TARGET static inline D ddiv (D a, D b) { return _mm256_div_pd (a, b); }
    TESS_AVX2_TARGET static inline D dgreaterThan (D a, D b) { return _mm256_cmp_pd (a, b, _CMP_GT_OQ); }
    TESS_AVX2_TARGET static inline D dselect (D mask, D a, D b) { return _mm256_blendv_pd (a, b, mask); }
};
} // namespace tessdsp::simd
