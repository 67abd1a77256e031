/*
 * Wraps NEON registers in small value types with ordinary operators and, on top of them, defines
 * stateless lane types that templates can take as parameters. Comparisons give a MaskN, which
 * select, allOf and anyOf consume. LanesNeon advances four samples per step and LanesNeonSingle
 * one, so the latter can finish a block whose length is no multiple of four; last of one step is
 * the previous value for shiftIn of the next. PairNeon instead holds two channels of one sample.
 */
#pragma once

// Vector lane types for aarch64: four floats in NEON registers, with the interface of
// SimdX86.h; every operation is one IEEE operation, as there.
// Internal linkage: compiled by KernelsNeon.cpp alone.

#include <arm_neon.h>
#include <cstdint>

namespace tessdsp::simd
{
namespace
{
struct MaskN
{
    uint32x4_t v;
};

struct IntN
{
    int32x4_t v;
    IntN() = default;
    IntN (int32x4_t x) : v (x) {}
    IntN (int32_t x) : v (vdupq_n_s32 (x)) {}
};

// Default construction leaves v uninitialised; a plain float fills all four lanes, so constants
// can be mixed into expressions.
struct FloatN
{
    float32x4_t v;
    FloatN() = default;
    FloatN (float32x4_t x) : v (x) {}
    FloatN (float x) : v (vdupq_n_f32 (x)) {}
};

inline FloatN operator+ (FloatN a, FloatN b) { return vaddq_f32 (a.v, b.v); }
inline FloatN operator- (FloatN a, FloatN b) { return vsubq_f32 (a.v, b.v); }
inline FloatN operator* (FloatN a, FloatN b) { return vmulq_f32 (a.v, b.v); }
inline FloatN operator/ (FloatN a, FloatN b) { return vdivq_f32 (a.v, b.v); }
inline FloatN operator- (FloatN a) { return vnegq_f32 (a.v); }
inline MaskN operator< (FloatN a, FloatN b) { return { vcltq_f32 (a.v, b.v) }; }
inline MaskN operator> (FloatN a, FloatN b) { return { vcgtq_f32 (a.v, b.v) }; }
inline MaskN operator<= (FloatN a, FloatN b) { return { vcleq_f32 (a.v, b.v) }; }
inline MaskN operator>= (FloatN a, FloatN b) { return { vcgeq_f32 (a.v, b.v) }; }
inline MaskN operator== (FloatN a, FloatN b) { return { vceqq_f32 (a.v, b.v) }; }
inline MaskN operator& (MaskN a, MaskN b) { return { vandq_u32 (a.v, b.v) }; }
inline MaskN operator| (MaskN a, MaskN b) { return { vorrq_u32 (a.v, b.v) }; }
// Picks bit by bit, so mask lanes must be all ones or all zeros, as the comparisons make them.
// whenTrue comes first, unlike in Sse2::select.
inline FloatN select (MaskN m, FloatN whenTrue, FloatN whenFalse) { return vbslq_f32 (m.v, whenTrue.v, whenFalse.v); }
inline bool allOf (MaskN m) { return vminvq_u32 (m.v) != 0; }
inline bool anyOf (MaskN m) { return vmaxvq_u32 (m.v) != 0; }
// min (a, b) and max (a, b) return a when either is NaN, as the x86 lanes do.
inline FloatN min (FloatN a, FloatN b) { return vbslq_f32 (vcltq_f32 (b.v, a.v), b.v, a.v); }
// The comparison is false when a or b is NaN, so a is kept; vmaxq_f32 would return NaN in either
// case.
inline FloatN max (FloatN a, FloatN b) { return vbslq_f32 (vcltq_f32 (a.v, b.v), b.v, a.v); }
inline FloatN abs (FloatN a) { return vabsq_f32 (a.v); }
inline FloatN floor (FloatN a) { return vrndmq_f32 (a.v); }
inline FloatN roundEven (FloatN a) { return vrndnq_f32 (a.v); }

inline IntN operator+ (IntN a, IntN b) { return vaddq_s32 (a.v, b.v); }
inline IntN operator- (IntN a, IntN b) { return vsubq_s32 (a.v, b.v); }
inline IntN operator& (IntN a, IntN b) { return vandq_s32 (a.v, b.v); }
// vshlq_u32 takes its count from a register, so bits need not be a compile-time constant; a
// negative count would shift right.
inline IntN shiftLeft (IntN a, int bits) { return vreinterpretq_s32_u32 (vshlq_u32 (vreinterpretq_u32_s32 (a.v), vdupq_n_s32 (bits))); }
inline MaskN operator== (IntN a, IntN b) { return { vceqq_s32 (a.v, b.v) }; }
// Values beyond the int32 range saturate and NaN becomes 0.
inline IntN toInt (FloatN a) { return vcvtnq_s32_f32 (a.v); } // to nearest, ties to even
inline FloatN toFloat (IntN a) { return vcvtq_f32_s32 (a.v); }
inline FloatN asFloat (IntN a) { return vreinterpretq_f32_s32 (a.v); }
inline IntN asInt (FloatN a) { return vreinterpretq_s32_f32 (a.v); }
inline FloatN bitXor (FloatN a, FloatN b)
{
    return vreinterpretq_f32_u32 (veorq_u32 (vreinterpretq_u32_f32 (a.v), vreinterpretq_u32_f32 (b.v)));
}
inline FloatN bitAnd (FloatN a, FloatN b)
{
    return vreinterpretq_f32_u32 (vandq_u32 (vreinterpretq_u32_f32 (a.v), vreinterpretq_u32_f32 (b.v)));
}

struct LanesNeon
{
    using F = FloatN;
    using I = IntN;
    static constexpr int width = 4;

    static F load (const float* p) { return vld1q_f32 (p); }
    static void store (float* p, F v) { vst1q_f32 (p, v.v); }
    static float first (F v) { return vgetq_lane_f32 (v.v, 0); }
    static float last (F v) { return vgetq_lane_f32 (v.v, 3); }
    static I laneIndex()
    {
        static const int32_t lanes[4] { 0, 1, 2, 3 };
        return vld1q_s32 (lanes);
    }
    static int firstInt (I v) { return vgetq_lane_s32 (v.v, 0); }
    // Takes lane 3 of the first operand and lanes 0 to 2 of v, giving (previous, v[0], v[1],
    // v[2]).
    static F shiftIn (float previous, F v) { return vextq_f32 (vdupq_n_f32 (previous), v.v, 3); }
    // A NaN in one lane makes the result NaN.
    static float maxLane (F v) { return vmaxvq_f32 (v.v); }

    // Adds start to four offsets in double and wraps once, so sums must stay below 2: 0.75 + 0.5 =
    // 1.25 becomes 0.25. The single rounding to float comes last and can turn a value just under 1
    // into 1.0f.
    static F phases (double start, const double* offsets)
    {
        const float64x2_t one = vdupq_n_f64 (1.0);
        const float64x2_t base = vdupq_n_f64 (start);
        float64x2_t low = vaddq_f64 (base, vld1q_f64 (offsets));
        float64x2_t high = vaddq_f64 (base, vld1q_f64 (offsets + 2));
        low = vsubq_f64 (low, vreinterpretq_f64_u64 (vandq_u64 (vcgeq_f64 (low, one), vreinterpretq_u64_f64 (one))));
        high = vsubq_f64 (high, vreinterpretq_f64_u64 (vandq_u64 (vcgeq_f64 (high, one), vreinterpretq_u64_f64 (one))));
        return vcombine_f32 (vcvt_f32_f64 (low), vcvt_f32_f64 (high));
    }

    static void taps (const float* line, I first, F& ym1, F& y0, F& y1, F& y2)
    {
        // Four neighbours per lane, loaded de-interleaved: lane j of tap k is line[first_j + k].
        float32x4x4_t t {};
        // Fills lane 0 of all four registers and keeps the other lanes, which is why t is passed
        // back in. An index of 10 puts line[10] to line[13] into lane 0 of val[0] to val[3], so
        // three samples past the index must be readable.
        t = vld4q_lane_f32 (line + vgetq_lane_s32 (first.v, 0), t, 0);
        t = vld4q_lane_f32 (line + vgetq_lane_s32 (first.v, 1), t, 1);
        t = vld4q_lane_f32 (line + vgetq_lane_s32 (first.v, 2), t, 2);
        t = vld4q_lane_f32 (line + vgetq_lane_s32 (first.v, 3), t, 3);
        ym1 = t.val[0];
        y0 = t.val[1];
        y1 = t.val[2];
        y2 = t.val[3];
    }
};

// One sample at a time in lane 0, with the same instructions as LanesNeon.
struct LanesNeonSingle
{
    using F = FloatN;
    using I = IntN;
    static constexpr int width = 1;

    // Reads one float and copies it to all lanes, so nothing past p is touched; only lane 0 counts
    // in the result.
    static F load (const float* p) { return vld1q_dup_f32 (p); }
    static void store (float* p, F v) { vst1q_lane_f32 (p, v.v, 0); }
    static float first (F v) { return vgetq_lane_f32 (v.v, 0); }
    static float last (F v) { return vgetq_lane_f32 (v.v, 0); }
    static I laneIndex() { return vdupq_n_s32 (0); }
    static int firstInt (I v) { return vgetq_lane_s32 (v.v, 0); }
    static F shiftIn (float previous, F) { return vdupq_n_f32 (previous); }
    static float maxLane (F v) { return vgetq_lane_f32 (v.v, 0); }
    // Neither adds an offset nor wraps, so start must already lie below 1 to match LanesNeon.
    static F phases (double start, const double*) { return vdupq_n_f32 (static_cast<float> (start)); }

    static void taps (const float* line, I first, F& ym1, F& y0, F& y1, F& y2)
    {
        const float* p = line + vgetq_lane_s32 (first.v, 0);
        ym1 = vdupq_n_f32 (p[0]);
        y0 = vdupq_n_f32 (p[1]);
        y1 = vdupq_n_f32 (p[2]);
        y2 = vdupq_n_f32 (p[3]);
    }
};

// The two channels side by side in lanes 0 and 1 (the phaser's all-pass chain).
struct PairNeon
{
    using F = FloatN;
    // Lanes 2 and 3 also receive left; split ignores them.
    static F make (float left, float right) { return vsetq_lane_f32 (right, vdupq_n_f32 (left), 1); }
    static void split (F v, float& left, float& right)
    {
        left = vgetq_lane_f32 (v.v, 0);
        right = vgetq_lane_f32 (v.v, 1);
    }
};
} // namespace
} // namespace tessdsp::simd
