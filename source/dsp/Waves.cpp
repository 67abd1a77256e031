/*
 * Evaluates the shared SIMD formulas for single floats: each function packs its arguments into the
 * one-lane Float1, runs the formula and unpacks v. No state is kept, but waveShape needs the value
 * of tanhOfSix handed in as tanh6.
 */
#include "Waves.h"

#include "SimdScalar.h"

#include "Formulas.h"

namespace tessdsp
{
using simd::Float1;

float wrapPhase (float x) { return formulas::wrapPhase (Float1 (x)).v; }

float waveShape (int wave, float x, float tanh6)
{
    // A template argument must be known at compile time, so the switch turns the runtime index
    // into one.
    switch (wave)
    {
        case triangle: return formulas::waveShape<triangle> (Float1 (x), Float1 (tanh6)).v;
        case square: return formulas::waveShape<square> (Float1 (x), Float1 (tanh6)).v;
        case ramp: return formulas::waveShape<ramp> (Float1 (x), Float1 (tanh6)).v;
        default: return formulas::waveShape<sine> (Float1 (x), Float1 (tanh6)).v;
    }
}

float tanhOfSix() { return maths::tanhOf (Float1 (6.0f)).v; }

namespace approx
{
float sin (float x) { return maths::sinOfTurn (Float1 (x)).v; }
float tanh (float x) { return maths::tanhOf (Float1 (x)).v; }
float exp2 (float x) { return maths::exp2Of (Float1 (x)).v; }
float tan (float x) { return maths::tanOf (Float1 (x)).v; }

void sinCos (float theta, float& sine, float& cosine)
{
    Float1 s, c;
    maths::sinCosQuarter (Float1 (theta), s, c);
    sine = s.v;
    cosine = c.v;
}
} // namespace approx
} // namespace tessdsp
