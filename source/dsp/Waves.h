#pragma once

#include <cmath>

namespace tessdsp
{
enum Wave
{
    sine = 0,
    triangle = 1,
    square = 2,
    ramp = 3
};

// 2 pi as the float the LFO formulas are defined with.
inline constexpr float kTwoPi = 6.2831855f;

// Wraps a phase into [0, 1) by subtracting its floor.
inline float wrapPhase (float x) { return x - std::floor (x); }

// Single-precision sine and hyperbolic tangent, correctly rounded: evaluated in double
// precision and rounded once. The engine's vector code reproduces these values.
inline float sinFloat (float x) { return static_cast<float> (std::sin (static_cast<double> (x))); }
inline float tanhFloat (float x) { return static_cast<float> (std::tanh (static_cast<double> (x))); }

// tanh(6), the normalisation of the soft square.
inline float tanhOfSix() { return tanhFloat (6.0f); }

// One LFO wave shape at phase x in [0, 1); any index that is not listed is a sine.
// tanh6 is tanh(6), the normalisation of the soft square, computed once per block.
inline float waveShape (int wave, float x, float tanh6)
{
    switch (wave)
    {
        case triangle:
            return x < 0.5f ? 4.0f * x - 1.0f : 3.0f - 4.0f * x;
        case square:
            return tanhFloat (6.0f * sinFloat (kTwoPi * x)) / tanh6;
        case ramp:
        {
            const float value = 2.0f * x - 1.0f;
            if (x > 0.97f)
            {
                // The last 3 % of the cycle falls back to -1 instead of jumping.
                const float s = (x - 0.97f) / 0.03f;
                return value * (1.0f - s) - s;
            }
            return value;
        }
        default:
            return sinFloat (kTwoPi * x);
    }
}
} // namespace tessdsp
