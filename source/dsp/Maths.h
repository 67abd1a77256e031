#pragma once

// Single-precision elementary functions as templates over a lane type (SimdScalar.h,
// SimdX86.h, SimdNeon.h), each within 2 units in the last place of the correctly rounded
// result or 1e-7 absolute (checked over dense grids by the tests).
//
// Every instruction set and the scalar lane compute them bit for bit alike: the vector
// body, the one-sample tail and the scalar formulas agree exactly.
//
// Internal linkage: each instruction set's translation unit compiles its own copy.

#include "Inline.h"

namespace tessdsp::maths
{
namespace
{
// pi and pi / 2 split into a head whose small multiples are exact and a tail.
constexpr float kPiHead = 3.140625f;
constexpr float kPiTail = 9.67653589793e-4f;
constexpr float kHalfPiHead = 1.5703125f;
constexpr float kHalfPiTail = 4.83826794897e-4f;

// sin r for r in [-pi/2, pi/2]: an odd polynomial of degree 9 (relative error below
// 0.2 ulp before rounding); it never leaves [-1, 1] (checked over every float).
template <typename F>
TESS_ALWAYS_INLINE F sinCentred (F r)
{
    const F r2 = r * r;
    F p = r2 * 2.6057798550027655e-06f + -1.9809602235909551e-04f;
    p = p * r2 + 8.33306647837162e-03f;
    p = p * r2 + -1.6666659712791443e-01f;
    return r + (r * r2) * p;
}

// sin (a) for a in [0, 2 pi] (an LFO phase times 2 pi): reduced by the nearest
// multiple of pi, whose parity gives the sign.
template <typename F>
TESS_ALWAYS_INLINE F sinOfTurn (F a)
{
    const F half = roundEven (a * 0.31830987f);
    const F r = (a - half * kPiHead) - half * kPiTail;
    const F sign = asFloat (shiftLeft (toInt (half), 31));
    return bitXor (sinCentred (r), sign);
}

// sin and cos of theta in [0, pi/2].
template <typename F>
TESS_ALWAYS_INLINE void sinCosQuarter (F theta, F& sine, F& cosine)
{
    sine = sinCentred (theta);
    cosine = sinCentred ((F (kHalfPiHead) - theta) + kHalfPiTail);
}

// 2^y for y in [-126, 127]: 2 to the fractional part by a polynomial, times the whole
// power of two built in the exponent bits.
template <typename F>
TESS_ALWAYS_INLINE F exp2Of (F y)
{
    const F whole = roundEven (y);
    const F f = y - whole;
    F p = f * 1.5196153981378302e-05f + 1.5466756303794682e-04f;
    p = p * f + 1.3333935057744384e-03f;
    p = p * f + 9.618038311600685e-03f;
    p = p * f + 5.5504102259874344e-02f;
    p = p * f + 2.4022650718688965e-01f;
    p = p * f + 6.931471824645996e-01f;
    const F fraction = p * f + 1.0f;
    return fraction * asFloat (shiftLeft (toInt (whole) + 127, 23));
}

// tan (u) = u + u^3 p (u^2) for u in [-pi/4, pi/4], an odd polynomial of degree 15:
// returns p. tanOf keeps the two terms apart.
template <typename F>
TESS_ALWAYS_INLINE F tanPolynomial (F u2)
{
    F p = u2 * 4.376292694360018e-03f + 8.948957838583738e-05f;
    p = p * u2 + 1.083585899323225e-02f;
    p = p * u2 + 2.1282166242599487e-02f;
    p = p * u2 + 5.405992269515991e-02f;
    p = p * u2 + 1.3332663476467133e-01f;
    return p * u2 + 3.3333349227905273e-01f;
}

// tan (z) for z in [0, 1.45]. Above pi/4 it is 1 / tan (u) with u = pi/2 - z; a
// reciprocal rounded once would lose up to a unit in the last place (a value near the
// bottom of its binade turns into one near the top), so tan (u) is kept as a sum of two
// floats and the reciprocal is refined once against it. The low float holds what the
// polynomial's last addition rounded away and what rounding u lost,
// e (1 + tan^2 u) for tan (u + e).
template <typename F>
TESS_ALWAYS_INLINE F tanOf (F z)
{
    const auto upper = z > 0.7853982f;
    const F head = F (kHalfPiHead) - z; // exact above pi/4
    const F complement = head + kHalfPiTail;
    const F lost = F (kHalfPiTail) - (complement - head);
    const F u = select (upper, complement, z);

    const F u2 = u * u;
    const F c = (u * u2) * tanPolynomial (u2);
    const F high = u + c;
    const F low = (c - (high - u)) + lost * (high * high + 1.0f);

    // 1 / (high + low) = r (1 + e - r low) with r = 1 / high and e = 1 - r high, where
    // r high is formed exactly from halves of 12 significant bits.
    const F r = F (1.0f) / high;
    using I = decltype (asInt (F()));
    const F mask = asFloat (I (static_cast<int32_t> (0xfffff000u)));
    const F rHigh = bitAnd (r, mask), rLow = r - rHigh;
    const F hHigh = bitAnd (high, mask), hLow = high - hHigh;
    const F e = (((F (1.0f) - rHigh * hHigh) - rHigh * hLow) - rLow * hHigh) - rLow * hLow;
    const F reciprocal = r + r * (e - r * low);
    return select (upper, reciprocal, high);
}

// tanh (y): an odd polynomial of degree 15 below 0.9, and
// (1 - e) / (1 + e) with e = exp (-2 |y|) above.
template <typename F>
TESS_ALWAYS_INLINE F tanhOf (F y)
{
    const F magnitude = abs (y);
    const F signBit = bitXor (y, magnitude);
    const F y2 = y * y;
    F p = y2 * -4.5545786269940436e-04f + 2.5826620403677225e-03f;
    p = p * y2 + -8.26453696936369e-03f;
    p = p * y2 + 2.1663539111614227e-02f;
    p = p * y2 + -5.3929299116134644e-02f;
    p = p * y2 + 1.3332977890968323e-01f;
    p = p * y2 + -3.3333322405815125e-01f;
    const F small = y + (y * y2) * p;
    const F e = exp2Of (max (magnitude * -2.8853900817779268f, F (-100.0f))); // -2 / ln 2
    const F large = bitXor ((F (1.0f) - e) / (F (1.0f) + e), signBit);
    return select (magnitude < 0.9f, small, large);
}
} // namespace
} // namespace tessdsp::maths
