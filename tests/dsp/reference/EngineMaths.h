#pragma once

#include "dsp/Waves.h"

namespace reference
{
// The engine's own single-precision elementary functions, for running the reference with
// exactly the LFO values and coefficients the engine computes: what then remains between
// the two is the rest of the arithmetic.
struct EngineMaths
{
    static float sin (float x) { return tessdsp::approx::sin (x); }
    static float tanh (float x) { return tessdsp::approx::tanh (x); }
    static float exp2 (float x) { return tessdsp::approx::exp2 (x); }
    static float tan (float x) { return tessdsp::approx::tan (x); }
    static void sinCos (float angle, float& sine, float& cosine) { tessdsp::approx::sinCos (angle, sine, cosine); }
};
} // namespace reference
