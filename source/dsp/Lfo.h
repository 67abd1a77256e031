#pragma once

// Advancing the LFO phase by many samples at once, to exactly the value that adding the
// increment one sample at a time in double precision gives (wrapping once at 1.0 each
// time), so that the phase never drifts from that sum however long the audio runs.
//
// While the phase stays within one binade [2^e, 2^(e+1)), every sum is rounded to the same
// grid, so each sample adds the same amount: the increment rounded to that grid (unless
// the rounding is a tie, which then depends on the last bit of the phase). k samples then
// add exactly k times that step. Crossing into the next binade, a tie, or a wrap at 1.0
// falls back to adding sample by sample.
//
// Internal linkage: each instruction set's translation unit compiles its own copy.

#include "Kernels.h"

#include <cstdint>
#include <cstring>

namespace tessdsp::lfo
{
namespace
{
inline uint64_t bitsOf (double x)
{
    uint64_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return bits;
}

inline double fromBits (uint64_t bits)
{
    double x;
    std::memcpy (&x, &bits, sizeof x);
    return x;
}

// Works out the step and the binade's upper end for the current phase.
inline void setLaneOffsets (LfoPhase& lfo, double step)
{
    for (int i = 0; i < 8; ++i)
        lfo.laneOffsets[i] = static_cast<double> (i) * step;
}

inline void settle (LfoPhase& lfo)
{
    const double phase = lfo.value;
    if (! (phase > 0x1.0p-900 && phase < 1.0 && lfo.increment > 0.0 && lfo.increment < 0.0625))
    {
        // Sample by sample until the phase is in a binade again.
        if (lfo.limit != 0.0 || lfo.laneOffsets[1] != lfo.increment)
            setLaneOffsets (lfo, lfo.increment);
        lfo.limit = 0.0;
        return;
    }
    const uint64_t exponent = bitsOf (phase) & 0x7ff0000000000000ull;
    const double top = fromBits (exponent + (1ull << 52));
    const double unit = fromBits (exponent - (52ull << 52)); // one unit in the last place
    const double step = (phase + lfo.increment) - phase;     // exact: both are on the grid
    const double error = lfo.increment - step;
    if (error == 0.5 * unit || error == -0.5 * unit)
    {
        lfo.limit = 0.0;
        setLaneOffsets (lfo, lfo.increment);
        return;
    }
    if (step != lfo.step || lfo.laneOffsets[1] != step)
        setLaneOffsets (lfo, step);
    lfo.step = step;
    lfo.limit = top;
}

// The phase after one more sample.
inline void advanceOne (LfoPhase& lfo)
{
    lfo.value += lfo.increment;
    if (lfo.value >= 1.0)
        lfo.value -= 1.0;
}

// The phase after k more samples, exactly as k calls of advanceOne.
inline void advance (LfoPhase& lfo, int k)
{
    const double next = lfo.value + static_cast<double> (k) * lfo.step;
    if (next < lfo.limit)
    {
        lfo.value = next;
        return;
    }
    for (int i = 0; i < k; ++i)
        advanceOne (lfo);
    settle (lfo);
}

// Sets a new increment (cycles per sample) or a new phase.
inline void setIncrement (LfoPhase& lfo, double increment)
{
    if (increment != lfo.increment)
    {
        lfo.increment = increment;
        settle (lfo);
    }
}

inline void setPhase (LfoPhase& lfo, double phase)
{
    lfo.value = phase;
    settle (lfo);
}
} // namespace
} // namespace tessdsp::lfo
