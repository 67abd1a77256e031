#pragma once

// The LFO wave shapes and the engine's elementary functions for one sample at a time,
// for the editor's screen and the tests. They are the formulas the kernels run (see
// Formulas.h and Maths.h), evaluated by the scalar lane, so they give the same values.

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
float wrapPhase (float x);

// One LFO wave shape at phase x in [0, 1); any index that is not listed is a sine.
// tanh6 is tanh (6), the normalisation of the soft square.
float waveShape (int wave, float x, float tanh6);

// tanh (6) as the engine computes it.
float tanhOfSix();

// The engine's single-precision elementary functions.
namespace approx
{
float sin (float x);  // x in [0, 2 pi]
float tanh (float x);
float exp2 (float x); // x in [-126, 127]
float tan (float x);  // x in [0, 1.45]
void sinCos (float theta, float& sine, float& cosine); // theta in [0, pi / 2]
} // namespace approx
} // namespace tessdsp
