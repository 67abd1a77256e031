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
// The block's own formulas (tone, output gain, level) are here too, in plain floats, so
// that every constant of the sound has one home.
//
// Internal linkage: each instruction set's translation unit compiles its own copy.

#include "Inline.h"
#include "Maths.h"
#include "Waves.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace tessdsp::formulas
{
// Delays are limited so that all four interpolation taps stay inside the line.
inline constexpr float kMinDelay = 1.0f;
inline constexpr float kMaxDelay = 8188.0f;

// The shortest delay of a mode that reads no delay line: any vector is narrow enough.
inline constexpr float kNoDelay = 1.0e9f;

inline constexpr float kPi = 3.1415927f;
inline constexpr float kPiOverFour = 0.7853982f;
inline constexpr float kSqrtTwo = 1.4142135f;

inline constexpr float kPhaserFeedback = 0.9f;

// The quietest level the meter shows, and the `out` setting that mutes.
inline constexpr float kSilenceDb = -100.0f;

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

//==============================================================================
// The delay-line modes. Each says how its wet sample is read from the channel's line:
// sweep() is worked out once per vector from the depth, delays() once per channel from
// the channel's LFO phase p (the delay in samples of each of its kVoices taps), and wet()
// makes the wet sample of the taps' reads. kShortestMs is the shortest delay delays() can
// give (the kernels choose their vector width by it) and kFeedbackGain scales the previous
// wet sample written back into the line (0: none).

// What the delay formulas take from the block, in lanes.
template <typename F>
struct DelayConstants
{
    F tanh6;
    F samplesPerMs;
    F sampleRate;
    F twoPiRate; // 2 pi times the LFO rate, at least the vibrato's slowest
};

// Three voices 12, 15.3 and 18.6 ms behind the input, a third of a cycle apart, each
// swept by up to 7 d ms.
struct ChorusDelays
{
    static constexpr float kBaseMs[3] { 12.0f, 15.3f, 18.6f };
    static constexpr float kPhaseOffset[3] { 0.0f, 0.33333334f, 0.6666667f };
    static constexpr float kShortestMs = kBaseMs[0];
    static constexpr float kFeedbackGain = 0.35f;
    static constexpr float kVoiceGain = 0.45f;

    template <typename F>
    static TESS_ALWAYS_INLINE F sweep (F depth, const DelayConstants<F>&)
    {
        return depth;
    }

    // Voice delay in samples for the voice's wave value v.
    template <typename F>
    static TESS_ALWAYS_INLINE F delay (F v, F depth, float baseMs, F samplesPerMs)
    {
        return ((v + 1.0f) * 3.5f * depth + baseMs) * samplesPerMs;
    }

    static constexpr int kVoices = 3;

    template <int wave, typename F>
    static TESS_ALWAYS_INLINE void delays (F p, F depth, const DelayConstants<F>& k, F (&out)[kVoices])
    {
        for (int voice = 0; voice < kVoices; ++voice)
            out[voice] = delay (waveShape<wave> (wrapPhase (p + kPhaseOffset[voice]), k.tanh6), depth, kBaseMs[voice], k.samplesPerMs);
    }

    template <typename F>
    static TESS_ALWAYS_INLINE F wet (const F (&reads)[kVoices])
    {
        return (((F (0.0f) + reads[0]) + reads[1]) + reads[2]) * kVoiceGain;
    }
};

// One voice swept from 0.25 ms up to 0.25 + 7.5 d ms.
struct FlangerDelays
{
    static constexpr float kShortestMs = 0.25f;
    static constexpr float kFeedbackGain = 0.92f;

    template <typename F>
    static TESS_ALWAYS_INLINE F sweep (F depth, const DelayConstants<F>&)
    {
        return depth;
    }

    template <typename F>
    static TESS_ALWAYS_INLINE F delay (F q, F depth, F samplesPerMs)
    {
        return ((q + 1.0f) * 3.75f * depth + kShortestMs) * samplesPerMs;
    }

    static constexpr int kVoices = 1;

    template <int wave, typename F>
    static TESS_ALWAYS_INLINE void delays (F p, F depth, const DelayConstants<F>& k, F (&out)[kVoices])
    {
        out[0] = delay (waveShape<wave> (p, k.tanh6), depth, k.samplesPerMs);
    }

    template <typename F>
    static TESS_ALWAYS_INLINE F wet (const F (&reads)[kVoices])
    {
        return reads[0];
    }
};

// One voice 1 ms behind the input, swept for half of 0.0285 d of pitch deviation at any
// LFO rate, by at most 12 ms.
struct VibratoDelays
{
    static constexpr float kShortestMs = 1.0f;
    static constexpr float kFeedbackGain = 0.0f;
    static constexpr float kSlowestRateHz = 0.05f; // slower rates sweep as this one
    static constexpr float kLongestSweepMs = 12.0f;

    // 2 pi times the rate that sets the sweep.
    static inline float twoPiRate (float rateHz) { return kTwoPi * (rateHz < kSlowestRateHz ? kSlowestRateHz : rateHz); }

    // The sweep in samples. twoPiRate is twoPiRate (the LFO rate).
    template <typename F>
    static TESS_ALWAYS_INLINE F amplitude (F depth, F twoPiRate, F sampleRate, F samplesPerMs)
    {
        return min ((depth * 0.0285f) / twoPiRate * sampleRate * 0.5f, samplesPerMs * kLongestSweepMs);
    }

    template <typename F>
    static TESS_ALWAYS_INLINE F sweep (F depth, const DelayConstants<F>& k)
    {
        return amplitude (depth, k.twoPiRate, k.sampleRate, k.samplesPerMs);
    }

    template <typename F>
    static TESS_ALWAYS_INLINE F delay (F q, F amplitude, F samplesPerMs)
    {
        return (q + 1.0f) * amplitude + samplesPerMs * kShortestMs;
    }

    static constexpr int kVoices = 1;

    template <int wave, typename F>
    static TESS_ALWAYS_INLINE void delays (F p, F amplitude, const DelayConstants<F>& k, F (&out)[kVoices])
    {
        out[0] = delay (waveShape<wave> (p, k.tanh6), amplitude, k.samplesPerMs);
    }

    template <typename F>
    static TESS_ALWAYS_INLINE F wet (const F (&reads)[kVoices])
    {
        return reads[0];
    }
};

//==============================================================================
// The phaser: the all-pass coefficient's corner is 150 Hz up by (3.8 d + 1) octaves at
// the LFO's peak, kept below 0.45 of the sample rate so that the tangent stays finite.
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

// One first-order all-pass stage with coefficient a: returns its output for u and moves
// its memory on.
template <typename F>
TESS_ALWAYS_INLINE F allpassStep (F& memory, F u, F a)
{
    const F y = a * u + memory;
    memory = u - a * y;
    return y;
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

//==============================================================================
// Tone, for t = `tone` / 100 in [-1, 1]. Within kToneDeadZone of 0 the wet signal is left
// alone. Below, a one-pole lowpass whose corner moves from 19140 Hz (t = -0.02) down to
// 1500 Hz (t = -1); above, the content over a fixed 8000 Hz split is raised by 1.2 t.
inline constexpr float kToneDeadZone = 0.01f;
inline constexpr float kDarkLowestCornerHz = 1500.0f;
inline constexpr float kDarkCornerSpanHz = 18000.0f;
inline constexpr float kBrightSplitExponent = -50265.484f; // -2 pi x 8000 Hz
inline constexpr float kTrebleGainPerTone = 1.2f;

// -1 darker, 0 off, +1 brighter.
inline int toneDirection (float tone) { return tone < -kToneDeadZone ? -1 : tone > kToneDeadZone ? 1 : 0; }

// The one-pole lowpass coefficient of the tone filter.
inline float toneCoefficient (float tone, float sampleRate)
{
    const float exponent = tone < 0.0f ? -kTwoPi * (kDarkLowestCornerHz + kDarkCornerSpanHz * (tone + 1.0f)) : kBrightSplitExponent;
    return 1.0f - std::exp (exponent / sampleRate);
}

inline float trebleGain (float tone) { return kTrebleGainPerTone * tone; }

// One step of a one-pole lowpass with coefficient a: returns the new memory.
TESS_ALWAYS_INLINE float lowpassStep (float& memory, float x, float a)
{
    memory = memory + (x - memory) * a;
    return memory;
}

//==============================================================================
// Decibels. The output gain of the `out` setting; kSilenceDb and below mute.
inline float gainOfDecibels (float db) { return db > kSilenceDb ? std::pow (10.0f, db * 0.05f) : 0.0f; }

// 20 log10 (peak) for the level meter, for a positive finite peak: the exponent and a
// series for the logarithm of the mantissa (in [sqrt 1/2, sqrt 2)), within about 1e-6 dB;
// exactly 0 dB at 1.
inline float decibelsOfPeak (float peak)
{
    // peak = m 2^exponent with m in [sqrt 1/2, sqrt 2)
    uint32_t bits;
    std::memcpy (&bits, &peak, sizeof bits);
    int exponent = static_cast<int> ((bits >> 23) & 0xffu) - 127;
    bits = (bits & 0x007fffffu) | 0x3f800000u;
    float m;
    std::memcpy (&m, &bits, sizeof m);
    if (m > 1.41421356f)
    {
        m *= 0.5f;
        ++exponent;
    }
    const float s = (m - 1.0f) / (m + 1.0f);
    const float s2 = s * s;
    // ln m = 2 (s + s^3/3 + s^5/5 + s^7/7 + s^9/9)
    const float series = s + s * s2 * (0.33333333f + s2 * (0.2f + s2 * (0.14285714f + s2 * 0.11111111f)));
    constexpr float kDecibelsPerNeper = 8.6858896f;  // 20 / ln 10
    constexpr float kDecibelsPerOctave = 6.0205999f; // 20 log10 2
    return static_cast<float> (exponent) * kDecibelsPerOctave + 2.0f * series * kDecibelsPerNeper;
}
} // namespace
} // namespace tessdsp::formulas
