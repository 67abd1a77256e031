#pragma once

// One lane of plain float arithmetic with the interface of the vector lane types (see
// SimdX86.h): the processors without a vector unit we know, and the scalar users of the
// formulas (the editor's screen, the tests). Internal linkage, like every lane type, so
// that each translation unit keeps its own copy compiled for its own instruction set.

#include <cmath>
#include <cstdint>
#include <cstring>

namespace tessdsp::simd
{
namespace
{
struct Mask1
{
    bool on;
};

struct Int1
{
    int32_t v;
    Int1() = default;
    constexpr Int1 (int32_t x) : v (x) {}
};

struct Float1
{
    float v;
    Float1() = default;
    constexpr Float1 (float x) : v (x) {}
};

inline Float1 operator+ (Float1 a, Float1 b) { return a.v + b.v; }
inline Float1 operator- (Float1 a, Float1 b) { return a.v - b.v; }
inline Float1 operator* (Float1 a, Float1 b) { return a.v * b.v; }
inline Float1 operator/ (Float1 a, Float1 b) { return a.v / b.v; }
inline Float1 operator- (Float1 a) { return -a.v; }
inline Float1 min (Float1 a, Float1 b) { return b.v < a.v ? b.v : a.v; }
inline Float1 max (Float1 a, Float1 b) { return a.v < b.v ? b.v : a.v; }
inline Float1 abs (Float1 a) { return std::fabs (a.v); }
inline Float1 floor (Float1 a) { return std::floor (a.v); }
inline Float1 roundEven (Float1 a) { return std::nearbyint (a.v); }
inline Mask1 operator< (Float1 a, Float1 b) { return { a.v < b.v }; }
inline Mask1 operator> (Float1 a, Float1 b) { return { a.v > b.v }; }
inline Mask1 operator<= (Float1 a, Float1 b) { return { a.v <= b.v }; }
inline Mask1 operator>= (Float1 a, Float1 b) { return { a.v >= b.v }; }
inline Mask1 operator== (Float1 a, Float1 b) { return { a.v == b.v }; }
inline Mask1 operator& (Mask1 a, Mask1 b) { return { a.on && b.on }; }
inline Mask1 operator| (Mask1 a, Mask1 b) { return { a.on || b.on }; }
inline Float1 select (Mask1 m, Float1 whenTrue, Float1 whenFalse) { return m.on ? whenTrue : whenFalse; }
inline bool allOf (Mask1 m) { return m.on; }
inline bool anyOf (Mask1 m) { return m.on; }

inline Int1 operator+ (Int1 a, Int1 b) { return static_cast<int32_t> (static_cast<uint32_t> (a.v) + static_cast<uint32_t> (b.v)); }
inline Int1 operator- (Int1 a, Int1 b) { return static_cast<int32_t> (static_cast<uint32_t> (a.v) - static_cast<uint32_t> (b.v)); }
inline Int1 operator& (Int1 a, Int1 b) { return a.v & b.v; }
inline Int1 shiftLeft (Int1 a, int bits) { return static_cast<int32_t> (static_cast<uint32_t> (a.v) << bits); }
inline Mask1 operator== (Int1 a, Int1 b) { return { a.v == b.v }; }
inline Int1 toInt (Float1 a) { return static_cast<int32_t> (std::nearbyint (a.v)); } // to nearest, ties to even
inline Float1 toFloat (Int1 a) { return static_cast<float> (a.v); }

inline Float1 asFloat (Int1 a)
{
    float f;
    std::memcpy (&f, &a.v, sizeof f);
    return f;
}

inline Int1 asInt (Float1 a)
{
    int32_t i;
    std::memcpy (&i, &a.v, sizeof i);
    return i;
}

inline Float1 bitXor (Float1 a, Float1 b) { return asFloat (asInt (a).v ^ asInt (b).v); }
inline Float1 bitAnd (Float1 a, Float1 b) { return asFloat (asInt (a).v & asInt (b).v); }

// One sample at a time.
struct ScalarLanes
{
    using F = Float1;
    using I = Int1;
    static constexpr int width = 1;

    static F load (const float* p) { return *p; }
    static void store (float* p, F v) { *p = v.v; }
    static F lane (F v, int) { return v; }
    static float first (F v) { return v.v; }
    static float last (F v) { return v.v; }
    static I laneIndex() { return 0; }
    static int firstInt (I v) { return v.v; }
    static F shiftIn (float previous, F) { return previous; }
    static float maxLane (F v) { return v.v; }

    // The LFO phase, rounded to float.
    static F phases (double start, const double*) { return static_cast<float> (start); }

    // The four interpolation taps line[first + 0..3] of every lane.
    static void taps (const float* line, I first, F& ym1, F& y0, F& y1, F& y2)
    {
        const float* p = line + first.v;
        ym1 = p[0];
        y0 = p[1];
        y1 = p[2];
        y2 = p[3];
    }
};
// The two channels side by side (the phaser's all-pass chain).
struct Float2
{
    float l, r;
    Float2() = default;
    constexpr Float2 (float x) : l (x), r (x) {}
    constexpr Float2 (float left, float right) : l (left), r (right) {}
};

inline Float2 operator+ (Float2 a, Float2 b) { return { a.l + b.l, a.r + b.r }; }
inline Float2 operator- (Float2 a, Float2 b) { return { a.l - b.l, a.r - b.r }; }
inline Float2 operator* (Float2 a, Float2 b) { return { a.l * b.l, a.r * b.r }; }

struct Pair2
{
    using F = Float2;
    static F make (float left, float right) { return { left, right }; }
    static void split (F v, float& left, float& right)
    {
        left = v.l;
        right = v.r;
    }
};
} // namespace
} // namespace tessdsp::simd
