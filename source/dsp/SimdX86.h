#pragma once

// Vector lane types for x86-64: four floats in SSE registers and, for the AVX2 unit,
// eight in AVX registers. The kernels and formulas are templates over these types
// and SimdScalar.h's one-lane type, written with ordinary operators.
//
// Everything here has internal linkage and is compiled by each instruction set's
// translation unit for that set alone: KernelsSse2.cpp for the x86-64 baseline,
// KernelsAvx2.cpp inside a region that targets AVX2. TESS_SIMD_AVX2 tells the four-float
// type which of the two it is compiled for (it may then use SSE4.1's rounding and
// blending).
//
// Every operation is one IEEE operation, rounded once, so every instruction set computes
// the formulas bit for bit as the scalar lane does.

#if ! defined(TESS_SIMD_AVX2)
 #error "define TESS_SIMD_AVX2 (0 or 1) before including SimdX86.h"
#endif

#include <cstdint>
#include <emmintrin.h>
#if TESS_SIMD_AVX2
 #include <immintrin.h>
#endif

namespace tessdsp::simd
{
namespace
{
//==============================================================================
// Four floats

struct Mask4
{
    __m128 v;
};

struct Int4
{
    __m128i v;
    Int4() = default;
    Int4 (__m128i x) : v (x) {}
    Int4 (int32_t x) : v (_mm_set1_epi32 (x)) {}
};

struct Float4
{
    __m128 v;
    Float4() = default;
    Float4 (__m128 x) : v (x) {}
    Float4 (float x) : v (_mm_set1_ps (x)) {}
};

inline Float4 operator+ (Float4 a, Float4 b) { return _mm_add_ps (a.v, b.v); }
inline Float4 operator- (Float4 a, Float4 b) { return _mm_sub_ps (a.v, b.v); }
inline Float4 operator* (Float4 a, Float4 b) { return _mm_mul_ps (a.v, b.v); }
inline Float4 operator/ (Float4 a, Float4 b) { return _mm_div_ps (a.v, b.v); }
inline Float4 operator- (Float4 a) { return _mm_xor_ps (a.v, _mm_set1_ps (-0.0f)); }
// min (a, b) and max (a, b) return a when either is NaN.
inline Float4 min (Float4 a, Float4 b) { return _mm_min_ps (b.v, a.v); }
inline Float4 max (Float4 a, Float4 b) { return _mm_max_ps (b.v, a.v); }
inline Float4 abs (Float4 a) { return _mm_andnot_ps (_mm_set1_ps (-0.0f), a.v); }
inline Mask4 operator< (Float4 a, Float4 b) { return { _mm_cmplt_ps (a.v, b.v) }; }
inline Mask4 operator> (Float4 a, Float4 b) { return { _mm_cmpgt_ps (a.v, b.v) }; }
inline Mask4 operator<= (Float4 a, Float4 b) { return { _mm_cmple_ps (a.v, b.v) }; }
inline Mask4 operator>= (Float4 a, Float4 b) { return { _mm_cmpge_ps (a.v, b.v) }; }
inline Mask4 operator== (Float4 a, Float4 b) { return { _mm_cmpeq_ps (a.v, b.v) }; }
inline Mask4 operator& (Mask4 a, Mask4 b) { return { _mm_and_ps (a.v, b.v) }; }
inline Mask4 operator| (Mask4 a, Mask4 b) { return { _mm_or_ps (a.v, b.v) }; }
inline Float4 select (Mask4 m, Float4 whenTrue, Float4 whenFalse)
{
#if TESS_SIMD_AVX2
    return _mm_blendv_ps (whenFalse.v, whenTrue.v, m.v);
#else
    return _mm_or_ps (_mm_and_ps (m.v, whenTrue.v), _mm_andnot_ps (m.v, whenFalse.v));
#endif
}
inline bool allOf (Mask4 m) { return _mm_movemask_ps (m.v) == 0xf; }
inline bool anyOf (Mask4 m) { return _mm_movemask_ps (m.v) != 0; }

inline Int4 operator+ (Int4 a, Int4 b) { return _mm_add_epi32 (a.v, b.v); }
inline Int4 operator- (Int4 a, Int4 b) { return _mm_sub_epi32 (a.v, b.v); }
inline Int4 operator& (Int4 a, Int4 b) { return _mm_and_si128 (a.v, b.v); }
inline Int4 shiftLeft (Int4 a, int bits) { return _mm_slli_epi32 (a.v, bits); }
inline Mask4 operator== (Int4 a, Int4 b) { return { _mm_castsi128_ps (_mm_cmpeq_epi32 (a.v, b.v)) }; }
inline Int4 toInt (Float4 a) { return _mm_cvtps_epi32 (a.v); } // to nearest, ties to even
inline Float4 toFloat (Int4 a) { return _mm_cvtepi32_ps (a.v); }
inline Float4 asFloat (Int4 a) { return _mm_castsi128_ps (a.v); }
inline Int4 asInt (Float4 a) { return _mm_castps_si128 (a.v); }
inline Float4 bitXor (Float4 a, Float4 b) { return _mm_xor_ps (a.v, b.v); }
inline Float4 bitAnd (Float4 a, Float4 b) { return _mm_and_ps (a.v, b.v); }

inline Float4 roundEven (Float4 a)
{
#if TESS_SIMD_AVX2
    return _mm_round_ps (a.v, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
#else
    // Exact for |a| < 2^31, which covers every use here.
    return _mm_cvtepi32_ps (_mm_cvtps_epi32 (a.v));
#endif
}

inline Float4 floor (Float4 a)
{
#if TESS_SIMD_AVX2
    return _mm_floor_ps (a.v);
#else
    // Truncate, then step down where truncation went up (negative non-integers).
    const __m128 truncated = _mm_cvtepi32_ps (_mm_cvttps_epi32 (a.v));
    return _mm_sub_ps (truncated, _mm_and_ps (_mm_cmpgt_ps (truncated, a.v), _mm_set1_ps (1.0f)));
#endif
}

// Four samples at a time.
struct Lanes4
{
    using F = Float4;
    using I = Int4;
    static constexpr int width = 4;

    static F load (const float* p) { return _mm_loadu_ps (p); }
    static void store (float* p, F v) { _mm_storeu_ps (p, v.v); }
    static float first (F v) { return _mm_cvtss_f32 (v.v); }
    static float last (F v) { return _mm_cvtss_f32 (_mm_shuffle_ps (v.v, v.v, _MM_SHUFFLE (3, 3, 3, 3))); }
    static I laneIndex() { return _mm_setr_epi32 (0, 1, 2, 3); }
    static int firstInt (I v) { return _mm_cvtsi128_si32 (v.v); }

    // (previous, v[0], v[1], v[2]): every lane's preceding sample.
    static F shiftIn (float previous, F v)
    {
        const __m128 shifted = _mm_castsi128_ps (_mm_slli_si128 (_mm_castps_si128 (v.v), 4));
        return _mm_move_ss (shifted, _mm_set_ss (previous));
    }

    static float maxLane (F v)
    {
        __m128 m = _mm_max_ps (v.v, _mm_movehl_ps (v.v, v.v));
        m = _mm_max_ss (m, _mm_shuffle_ps (m, m, _MM_SHUFFLE (1, 1, 1, 1)));
        return _mm_cvtss_f32 (m);
    }

    // The LFO phase of every lane: start + offsets[i], less 1.0 where that reaches 1.0,
    // in double precision and rounded once to float.
    static F phases (double start, const double* offsets)
    {
        const __m128d one = _mm_set1_pd (1.0);
        __m128d low = _mm_add_pd (_mm_set1_pd (start), _mm_load_pd (offsets));
        __m128d high = _mm_add_pd (_mm_set1_pd (start), _mm_load_pd (offsets + 2));
        low = _mm_sub_pd (low, _mm_and_pd (_mm_cmpge_pd (low, one), one));
        high = _mm_sub_pd (high, _mm_and_pd (_mm_cmpge_pd (high, one), one));
        return _mm_movelh_ps (_mm_cvtpd_ps (low), _mm_cvtpd_ps (high));
    }

    // Loads four neighbours for each lane and transposes them into the four taps.
    static void taps (const float* line, I first, F& ym1, F& y0, F& y1, F& y2)
    {
        alignas (16) int32_t index[4];
        _mm_store_si128 (reinterpret_cast<__m128i*> (index), first.v);
        __m128 r0 = _mm_loadu_ps (line + index[0]);
        __m128 r1 = _mm_loadu_ps (line + index[1]);
        __m128 r2 = _mm_loadu_ps (line + index[2]);
        __m128 r3 = _mm_loadu_ps (line + index[3]);
        _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
        ym1 = r0;
        y0 = r1;
        y1 = r2;
        y2 = r3;
    }
};

// One sample at a time in lane 0 of a four-float register: the same instructions as
// Lanes4, so a sample gives the same result whichever of the two computes it.
struct Lanes4Single
{
    using F = Float4;
    using I = Int4;
    static constexpr int width = 1;

    static F load (const float* p) { return _mm_load_ss (p); }
    static void store (float* p, F v) { _mm_store_ss (p, v.v); }
    static float first (F v) { return _mm_cvtss_f32 (v.v); }
    static float last (F v) { return _mm_cvtss_f32 (v.v); }
    static I laneIndex() { return _mm_setzero_si128(); }
    static int firstInt (I v) { return _mm_cvtsi128_si32 (v.v); }
    static F shiftIn (float previous, F) { return _mm_set_ss (previous); }
    static float maxLane (F v) { return _mm_cvtss_f32 (v.v); }
    static F phases (double start, const double*) { return _mm_cvtpd_ps (_mm_set_sd (start)); }

    static void taps (const float* line, I first, F& ym1, F& y0, F& y1, F& y2)
    {
        const float* p = line + _mm_cvtsi128_si32 (first.v);
        ym1 = _mm_load_ss (p);
        y0 = _mm_load_ss (p + 1);
        y1 = _mm_load_ss (p + 2);
        y2 = _mm_load_ss (p + 3);
    }
};

// The two channels side by side in lanes 0 and 1 (the phaser's all-pass chain).
struct Pair4
{
    using F = Float4;
    static F make (float left, float right) { return _mm_unpacklo_ps (_mm_set_ss (left), _mm_set_ss (right)); }
    static void split (F v, float& left, float& right)
    {
        left = _mm_cvtss_f32 (v.v);
        right = _mm_cvtss_f32 (_mm_shuffle_ps (v.v, v.v, _MM_SHUFFLE (1, 1, 1, 1)));
    }
};

#if TESS_SIMD_AVX2
//==============================================================================
// Eight floats

struct Mask8
{
    __m256 v;
};

struct Int8
{
    __m256i v;
    Int8() = default;
    Int8 (__m256i x) : v (x) {}
    Int8 (int32_t x) : v (_mm256_set1_epi32 (x)) {}
};

struct Float8
{
    __m256 v;
    Float8() = default;
    Float8 (__m256 x) : v (x) {}
    Float8 (float x) : v (_mm256_set1_ps (x)) {}
};

inline Float8 operator+ (Float8 a, Float8 b) { return _mm256_add_ps (a.v, b.v); }
inline Float8 operator- (Float8 a, Float8 b) { return _mm256_sub_ps (a.v, b.v); }
inline Float8 operator* (Float8 a, Float8 b) { return _mm256_mul_ps (a.v, b.v); }
inline Float8 operator/ (Float8 a, Float8 b) { return _mm256_div_ps (a.v, b.v); }
inline Float8 operator- (Float8 a) { return _mm256_xor_ps (a.v, _mm256_set1_ps (-0.0f)); }
inline Float8 min (Float8 a, Float8 b) { return _mm256_min_ps (b.v, a.v); }
inline Float8 max (Float8 a, Float8 b) { return _mm256_max_ps (b.v, a.v); }
inline Float8 abs (Float8 a) { return _mm256_andnot_ps (_mm256_set1_ps (-0.0f), a.v); }
inline Float8 floor (Float8 a) { return _mm256_floor_ps (a.v); }
inline Float8 roundEven (Float8 a) { return _mm256_round_ps (a.v, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC); }
inline Mask8 operator< (Float8 a, Float8 b) { return { _mm256_cmp_ps (a.v, b.v, _CMP_LT_OQ) }; }
inline Mask8 operator> (Float8 a, Float8 b) { return { _mm256_cmp_ps (a.v, b.v, _CMP_GT_OQ) }; }
inline Mask8 operator<= (Float8 a, Float8 b) { return { _mm256_cmp_ps (a.v, b.v, _CMP_LE_OQ) }; }
inline Mask8 operator>= (Float8 a, Float8 b) { return { _mm256_cmp_ps (a.v, b.v, _CMP_GE_OQ) }; }
inline Mask8 operator== (Float8 a, Float8 b) { return { _mm256_cmp_ps (a.v, b.v, _CMP_EQ_OQ) }; }
inline Mask8 operator& (Mask8 a, Mask8 b) { return { _mm256_and_ps (a.v, b.v) }; }
inline Mask8 operator| (Mask8 a, Mask8 b) { return { _mm256_or_ps (a.v, b.v) }; }
inline Float8 select (Mask8 m, Float8 whenTrue, Float8 whenFalse) { return _mm256_blendv_ps (whenFalse.v, whenTrue.v, m.v); }
inline bool allOf (Mask8 m) { return _mm256_movemask_ps (m.v) == 0xff; }
inline bool anyOf (Mask8 m) { return _mm256_movemask_ps (m.v) != 0; }

inline Int8 operator+ (Int8 a, Int8 b) { return _mm256_add_epi32 (a.v, b.v); }
inline Int8 operator- (Int8 a, Int8 b) { return _mm256_sub_epi32 (a.v, b.v); }
inline Int8 operator& (Int8 a, Int8 b) { return _mm256_and_si256 (a.v, b.v); }
inline Int8 shiftLeft (Int8 a, int bits) { return _mm256_slli_epi32 (a.v, bits); }
inline Mask8 operator== (Int8 a, Int8 b) { return { _mm256_castsi256_ps (_mm256_cmpeq_epi32 (a.v, b.v)) }; }
inline Int8 toInt (Float8 a) { return _mm256_cvtps_epi32 (a.v); }
inline Float8 toFloat (Int8 a) { return _mm256_cvtepi32_ps (a.v); }
inline Float8 asFloat (Int8 a) { return _mm256_castsi256_ps (a.v); }
inline Int8 asInt (Float8 a) { return _mm256_castps_si256 (a.v); }
inline Float8 bitXor (Float8 a, Float8 b) { return _mm256_xor_ps (a.v, b.v); }
inline Float8 bitAnd (Float8 a, Float8 b) { return _mm256_and_ps (a.v, b.v); }

struct Lanes8
{
    using F = Float8;
    using I = Int8;
    static constexpr int width = 8;

    static F load (const float* p) { return _mm256_loadu_ps (p); }
    static void store (float* p, F v) { _mm256_storeu_ps (p, v.v); }
    static float first (F v) { return _mm256_cvtss_f32 (v.v); }
    static float last (F v)
    {
        const __m128 high = _mm256_extractf128_ps (v.v, 1);
        return _mm_cvtss_f32 (_mm_shuffle_ps (high, high, _MM_SHUFFLE (3, 3, 3, 3)));
    }
    static I laneIndex() { return _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7); }
    static int firstInt (I v) { return _mm256_cvtsi256_si32 (v.v); }

    static F shiftIn (float previous, F v)
    {
        const __m256 rotated = _mm256_permutevar8x32_ps (v.v, _mm256_setr_epi32 (7, 0, 1, 2, 3, 4, 5, 6));
        return _mm256_blend_ps (rotated, _mm256_set1_ps (previous), 1);
    }

    static float maxLane (F v)
    {
        __m128 m = _mm_max_ps (_mm256_castps256_ps128 (v.v), _mm256_extractf128_ps (v.v, 1));
        m = _mm_max_ps (m, _mm_movehl_ps (m, m));
        m = _mm_max_ss (m, _mm_shuffle_ps (m, m, _MM_SHUFFLE (1, 1, 1, 1)));
        return _mm_cvtss_f32 (m);
    }

    static F phases (double start, const double* offsets)
    {
        const __m256d one = _mm256_set1_pd (1.0);
        const __m256d base = _mm256_set1_pd (start);
        __m256d low = _mm256_add_pd (base, _mm256_load_pd (offsets));
        __m256d high = _mm256_add_pd (base, _mm256_load_pd (offsets + 4));
        low = _mm256_sub_pd (low, _mm256_and_pd (_mm256_cmp_pd (low, one, _CMP_GE_OQ), one));
        high = _mm256_sub_pd (high, _mm256_and_pd (_mm256_cmp_pd (high, one, _CMP_GE_OQ), one));
        return _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm256_cvtpd_ps (low)), _mm256_cvtpd_ps (high), 1);
    }

    // Four neighbours per lane from two 128-bit loads each, transposed. On the
    // processors we measured this beats four gathers.
    static void taps (const float* line, I first, F& ym1, F& y0, F& y1, F& y2)
    {
        alignas (32) int32_t index[8];
        _mm256_store_si256 (reinterpret_cast<__m256i*> (index), first.v);
        __m256 r0 = _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_loadu_ps (line + index[0])), _mm_loadu_ps (line + index[4]), 1);
        __m256 r1 = _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_loadu_ps (line + index[1])), _mm_loadu_ps (line + index[5]), 1);
        __m256 r2 = _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_loadu_ps (line + index[2])), _mm_loadu_ps (line + index[6]), 1);
        __m256 r3 = _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_loadu_ps (line + index[3])), _mm_loadu_ps (line + index[7]), 1);
        const __m256 t0 = _mm256_unpacklo_ps (r0, r1);
        const __m256 t1 = _mm256_unpackhi_ps (r0, r1);
        const __m256 t2 = _mm256_unpacklo_ps (r2, r3);
        const __m256 t3 = _mm256_unpackhi_ps (r2, r3);
        ym1 = _mm256_shuffle_ps (t0, t2, _MM_SHUFFLE (1, 0, 1, 0));
        y0 = _mm256_shuffle_ps (t0, t2, _MM_SHUFFLE (3, 2, 3, 2));
        y1 = _mm256_shuffle_ps (t1, t3, _MM_SHUFFLE (1, 0, 1, 0));
        y2 = _mm256_shuffle_ps (t1, t3, _MM_SHUFFLE (3, 2, 3, 2));
    }
};
#endif
} // namespace
} // namespace tessdsp::simd
