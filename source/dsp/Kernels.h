#pragma once

// The per-sample formulas of the six mode kernels, written once as scalar functions.
// The engine's block code evaluates the same operations in the same order (several
// samples at a time where it can); these functions are its scalar path and what the
// tests check the formulas against.

#include "Waves.h"

#include <algorithm>
#include <cmath>

namespace tessdsp::kernels
{
inline constexpr int kDelayLength = 8192;
inline constexpr int kDelayMask = kDelayLength - 1;
inline constexpr int kAllpassStages = 6;

// Each delay line carries copies of its first samples after its end, so that four
// neighbouring taps can always be loaded at once.
inline constexpr int kDelayGuard = 3;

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

// Four-point Catmull-Rom interpolation between y0 (t = 0) and y1 (t = 1).
inline float catmullRom (float ym1, float y0, float y1, float y2, float t)
{
    const float c1 = 0.5f * (y1 - ym1);
    const float c2 = ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2;
    const float c3 = 0.5f * (y2 - ym1) + 1.5f * (y0 - y1);
    return ((c3 * t + c2) * t + c1) * t + y0;
}

inline float clampDelay (float delaySamples) { return std::clamp (delaySamples, kMinDelay, kMaxDelay); }

// Reads a delay line `delaySamples` behind the slot `writeIndex` (written this sample).
inline float readDelay (const float* line, int writeIndex, float delaySamples)
{
    const float position = static_cast<float> (writeIndex) - clampDelay (delaySamples);
    const float base = std::floor (position);
    const int i = static_cast<int> (base);
    return catmullRom (line[(i - 1) & kDelayMask], line[i & kDelayMask], line[(i + 1) & kDelayMask],
                       line[(i + 2) & kDelayMask], position - base);
}

// Chorus voice delay in samples for the voice's wave value v; S is samples per ms.
inline float chorusDelay (float v, float depth, int voice, float samplesPerMs)
{
    return ((v + 1.0f) * 3.5f * depth + kChorusBaseMs[voice]) * samplesPerMs;
}

inline float flangerDelay (float q, float depth, float samplesPerMs)
{
    return ((q + 1.0f) * 3.75f * depth + 0.25f) * samplesPerMs;
}

// Corner of the phaser's all-pass stages: 150 Hz up by (3.8 d + 1) octaves at the LFO
// peak, kept below 0.45 of the sample rate so that the tangent stays finite.
inline float phaserCorner (float q, float depth, float sampleRate)
{
    const float octaves = (0.5f * q + 0.5f) * (3.8f * depth + 1.0f);
    return std::min (150.0f * static_cast<float> (std::exp2 (static_cast<double> (octaves))), 0.45f * sampleRate);
}

inline float phaserCoefficient (float corner, float sampleRate)
{
    const float k = static_cast<float> (std::tan (static_cast<double> (kPi * corner / sampleRate)));
    return (k - 1.0f) / (k + 1.0f);
}

// The two equal-power gains (before the factor sqrt 2) for a pan angle.
inline float autoPanLeftGain (float angle) { return static_cast<float> (std::cos (static_cast<double> (angle))); }
inline float autoPanRightGain (float angle) { return static_cast<float> (std::sin (static_cast<double> (angle))); }

// Runs one sample through the six first-order all-pass stages.
inline float allpassChain (float u, float a, float* memories)
{
    for (int j = 0; j < kAllpassStages; ++j)
    {
        const float y = a * u + memories[j];
        memories[j] = u - a * y;
        u = y;
    }
    return u;
}

inline float tremoloGain (float q, float depth) { return 1.0f - 0.5f * depth * (1.0f - q); }

// Equal-power pan angle for v = wave value x depth: 0 is hard left, pi/2 hard right.
inline float autoPanAngle (float v) { return v < -1.0f ? 0.0f : (std::min (v, 1.0f) + 1.0f) * kPiOverFour; }

// Vibrato sweep in samples: half of 0.0285 d of pitch deviation at any LFO rate,
// at most 12 ms. twoPiRate is 2 pi times the rate (at least 0.05 Hz).
inline float vibratoAmplitude (float depth, float twoPiRate, float sampleRate, float samplesPerMs)
{
    return std::min ((0.0285f * depth) / twoPiRate * sampleRate * 0.5f, 12.0f * samplesPerMs);
}

inline float vibratoDelay (float q, float amplitude, float samplesPerMs) { return (q + 1.0f) * amplitude + samplesPerMs; }
} // namespace tessdsp::kernels
