#pragma once

// The per-sample formulas of the LFO and the mode kernels, each written once as a template
// over a lane type: one sample (SimdScalar.h) or a vector of samples (SimdX86.h,
// SimdNeon.h). The engine's vector body, its one-sample tail and the scalar users (the
// editor's screen) all instantiate these.
//
// Every formula is evaluated in the order written, with separate multiplications and
// additions (the build turns off contraction into fused multiply-adds), so every lane
// type computes it bit for bit alike, and alike on every processor.
//
// Internal linkage: each instruction set's translation unit compiles its own copy.

#include "Inline.h"
#include "Maths.h"
#include "Waves.h"

namespace tessdsp::formulas
{
// Delays are limited so that all four interpolation taps stay inside the line.
inline constexpr float kMinDelay = 1.0f;
inline constexpr float kMaxDelay = 8188.0f;

inline constexpr float kPi = 3.1415927f;
inline constexpr float kPiOverFour = 0.7853982f;
inline constexpr float kSqrtTwo = 1.4142135f;

inline constexpr float kChorusBaseMs[3] { 12.0f, 15.3f, 18.6f };
inline constexpr float kChorusPhaseOffset[3] { 0.0f, 0.33333334f, 0.6666667f };
inline constexpr float kChorusFeedback = 0.35f;
inline constexpr float kChorusVoiceGain = 0.45f;
inline constexpr float kFlangerFeedback = 0.92f;
inline constexpr float kPhaserFeedback = 0.9f;

namespace
{
template <typename F>
TESS_ALWAYS_INLINE F wrapPhase (F x)
{
    return x - floor (x);
}

// One LFO wave shape at phase x in [0, 1). tanh6 is tanh (6), the soft square's
// normalisation, computed once per block.
template <int wave, typename F>
TESS_ALWAYS_INLINE F waveShape (F x, F tanh6)
{
    if constexpr (wave == triangle)
    {
        return select (x < 0.5f, x * 4.0f - 1.0f, F (3.0f) - x * 4.0f);
    }
    else if constexpr (wave == square)
    {
        return maths::tanhOf (maths::sinOfTurn (x * kTwoPi) * 6.0f) / tanh6;
    }
    else if constexpr (wave == ramp)
    {
        // The last 3 % of the cycle falls back to -1 instead of jumping.
        const F value = x * 2.0f - 1.0f;
        const F s = (x - 0.97f) / 0.03f;
        return select (x > 0.97f, value * (F (1.0f) - s) - s, value);
    }
    else
    {
        return maths::sinOfTurn (x * kTwoPi);
    }
}

// Four-point Catmull-Rom interpolation between y0 (t = 0) and y1 (t = 1).
template <typename F>
TESS_ALWAYS_INLINE F catmullRom (F ym1, F y0, F y1, F y2, F t)
{
    const F c1 = (y1 - ym1) * 0.5f;
    const F c2 = ((ym1 - y0 * 2.5f) + y1 * 2.0f) - y2 * 0.5f;
    const F c3 = (y2 - ym1) * 0.5f + (y0 - y1) * 1.5f;
    return ((c3 * t + c2) * t + c1) * t + y0;
}

template <typename F>
TESS_ALWAYS_INLINE F clampDelay (F delaySamples)
{
    return min (max (delaySamples, F (kMinDelay)), F (kMaxDelay));
}

// Chorus voice delay in samples for the voice's wave value v; S is samples per ms.
template <typename F>
TESS_ALWAYS_INLINE F chorusDelay (F v, F depth, float baseMs, F samplesPerMs)
{
    return ((v + 1.0f) * 3.5f * depth + baseMs) * samplesPerMs;
}

// The flanger sweeps from 0.25 ms up to 0.25 + 7.5 d ms.
template <typename F>
TESS_ALWAYS_INLINE F flangerDelay (F q, F depth, F samplesPerMs)
{
    return ((q + 1.0f) * 3.75f * depth + 0.25f) * samplesPerMs;
}

// Vibrato sweep in samples: half of 0.0285 d of pitch deviation at any LFO rate, at most
// 12 ms. twoPiRate is 2 pi times the rate (at least 0.05 Hz).
template <typename F>
TESS_ALWAYS_INLINE F vibratoAmplitude (F depth, F twoPiRate, F sampleRate, F samplesPerMs)
{
    return min ((depth * 0.0285f) / twoPiRate * sampleRate * 0.5f, samplesPerMs * 12.0f);
}

template <typename F>
TESS_ALWAYS_INLINE F vibratoDelay (F q, F amplitude, F samplesPerMs)
{
    return (q + 1.0f) * amplitude + samplesPerMs;
}

// The all-pass coefficient of the phaser: the corner is 150 Hz up by (3.8 d + 1) octaves
// at the LFO's peak, kept below 0.45 of the sample rate so that the tangent stays finite.
template <typename F>
TESS_ALWAYS_INLINE F phaserCorner (F q, F depth, F sampleRate)
{
    const F octaves = (q * 0.5f + 0.5f) * (depth * 3.8f + 1.0f);
    return min (maths::exp2Of (octaves) * 150.0f, sampleRate * 0.45f);
}

template <typename F>
TESS_ALWAYS_INLINE F phaserCoefficient (F corner, F sampleRate)
{
    const F k = maths::tanOf (corner * kPi / sampleRate);
    return (k - 1.0f) / (k + 1.0f);
}

template <typename F>
TESS_ALWAYS_INLINE F tremoloGain (F q, F depth)
{
    return F (1.0f) - depth * 0.5f * (F (1.0f) - q);
}

// Equal-power pan angle for v = wave value x depth: 0 is hard left, pi/2 hard right.
template <typename F>
TESS_ALWAYS_INLINE F autoPanAngle (F v)
{
    return select (v < -1.0f, F (0.0f), (min (v, F (1.0f)) + 1.0f) * kPiOverFour);
}

// Wet and dry mixed, then the output gain (the modes that mix the dry signal).
template <typename F>
TESS_ALWAYS_INLINE F mixed (F wet, F dry, F mix, F wetCompensation, F outputGain)
{
    return (wet * mix * wetCompensation + dry * (F (1.0f) - mix * 0.5f)) * outputGain;
}
} // namespace
} // namespace tessdsp::formulas
