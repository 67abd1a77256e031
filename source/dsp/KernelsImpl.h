#pragma once

// The chunk kernels of the six modes, as templates over a lane type. Each instruction
// set's translation unit (KernelsSse2.cpp, KernelsAvx2.cpp, KernelsNeon.cpp,
// KernelsScalar.cpp) includes this after its lane types and instantiates it with its
// vector lanes for the body of a chunk and its one-sample lanes for the rest, so every
// sample is computed by the same formulas whichever lane computes it.
//
// A chunk is processed in one pass per vector of samples: the LFO phases, the wave
// shape, the mode's wet sample for each channel, the delay-line write, the mix and the
// peak. The phaser (whose all-pass chain is a recurrence from sample to sample), the
// tone filter (likewise) and bypass store the wet signal and finish in a second pass.

#include "Formulas.h"
#include "Inline.h"
#include "Kernels.h"
#include "Lfo.h"

#include <cstring>

namespace tessdsp::kernels
{
namespace
{
using namespace formulas;

// The LFO phase (without the stereo offset) of the next L::width samples, rounded to
// float; the phase moves on past them.
template <class L>
TESS_ALWAYS_INLINE typename L::F nextPhases (LfoPhase& lfo)
{
    const auto phases = L::phases (lfo.value, lfo.laneOffsets);
    lfo::advance (lfo, L::width);
    return phases;
}

// The delay-line slots written by a vector of samples, as integers and as floats.
template <class L>
struct Slots
{
    using I = typename L::I;

    explicit Slots (int firstSlot) : first (firstSlot & kDelayMask) { update(); }

    void advance()
    {
        first = (first + L::width) & kDelayMask;
        update();
    }

    void update()
    {
        index = (I (first) + L::laneIndex()) & I (kDelayMask);
        value = toFloat (index);
    }

    int first;
    I index;
    typename L::F value;
};

// Reads every lane's delay line `delay` samples behind its slot. A vector reads before it
// writes (see throughLine).
template <class L>
TESS_ALWAYS_INLINE typename L::F readDelay (const float* line, const Slots<L>& slots, typename L::F delay)
{
    using F = typename L::F;
    using I = typename L::I;
    const F position = slots.value - clampDelay (delay);
    const F base = floor (position);
    const F t = position - base;
    const I first = (toInt (base) - I (1)) & I (kDelayMask);
    F ym1, y0, y1, y2;
    if constexpr (L::width > 1)
    {
        // A vector of neighbouring samples mostly reads neighbouring positions (the delay
        // moves by less than a sample per sample): then the taps are four plain loads.
        const int first0 = L::firstInt (first);
        if (allOf (first == I (first0) + L::laneIndex()))
        {
            const float* p = line + first0;
            return catmullRom (L::load (p), L::load (p + 1), L::load (p + 2), L::load (p + 3), t);
        }
    }
    L::taps (line, first, ym1, y0, y1, y2);
    return catmullRom (ym1, y0, y1, y2, t);
}

inline void mirrorStart (float* line) { std::memcpy (line + kDelayLength, line, kDelayGuard * sizeof (float)); }

// A vector that reaches past the end of the line wraps to its start.
template <class L>
TESS_NEVER_INLINE void writeLineWrapping (float* line, int slot, typename L::F values)
{
    alignas (32) float lanes[L::width];
    L::store (lanes, values);
    for (int j = 0; j < L::width; ++j)
        line[(slot + j) & kDelayMask] = lanes[j];
    mirrorStart (line);
}

template <class L>
TESS_ALWAYS_INLINE void writeLine (float* line, int slot, typename L::F values)
{
    if (slot <= kDelayLength - L::width && slot >= kDelayGuard)
        L::store (line + slot, values);
    else if (slot <= kDelayLength - L::width)
    {
        L::store (line + slot, values);
        mirrorStart (line);
    }
    else
        writeLineWrapping<L> (line, slot, values);
}

// One channel's pass through its delay line: returns what read() reads and writes what
// input (wet) gives for the vector's slots. One sample at a time writes first, as the
// sample-by-sample definition does, so that a delay shorter than two samples reads the
// sample just written. A vector must read first, since what it writes may depend on its
// own wet samples (feedback from the lane before); chunk() runs vectors only where no
// tap reaches a slot of the same vector (delays of at least L::width + 2 samples), and
// there both orders read the same samples.
template <class L, class Read, class Input>
TESS_ALWAYS_INLINE typename L::F throughLine (float* line, int slot, Read read, Input input)
{
    using F = typename L::F;
    if constexpr (L::width == 1)
    {
        writeLine<L> (line, slot, input (F (0.0f))); // one lane feeds back the memory alone
        return read();
    }
    else
    {
        const F wet = read();
        writeLine<L> (line, slot, input (wet));
        return wet;
    }
}

// x - x is 0 exactly when x is finite.
template <typename F>
TESS_ALWAYS_INLINE F finiteOrZero (F x)
{
    return select ((x - x) == F (0.0f), x, F (0.0f));
}

// What a feedback kernel writes into its line: the dry input plus the previous wet sample
// times the feedback gain. What feeds back is kept finite, so that a NaN or infinity in
// the input cannot circulate; without feedback the raw input is written.
template <class L>
TESS_ALWAYS_INLINE typename L::F feedbackInput (typename L::F dry, typename L::F wet, float memory, const float* feedback, float gainScale,
                             bool noFeedback)
{
    using F = typename L::F;
    if (noFeedback)
        return dry;
    return finiteOrZero (dry + L::shiftIn (memory, wet) * (F (gainScale) * L::load (feedback)));
}

// The end of a sample's path. Mostly the output is mixed at once; with the tone filter on,
// or bypassed, the wet signal waits in state.wet for a second pass (close), which filters
// it sample by sample and then mixes (or passes the dry input).
template <class L, bool mixesDry, bool deferred>
struct Output
{
    using F = typename L::F;

    Output (KernelState& s, const BlockSettings& b, float* left, float* right, float peak)
        : state (s), block (b), io { left, right }, peaks (peak)
    {
    }

    TESS_ALWAYS_INLINE void put (int channel, int i, F wet, F dry)
    {
        if constexpr (deferred)
        {
            L::store (state.wet[channel] + i, wet);
        }
        else
        {
            const F out = mix (wet, dry, i);
            L::store (io[channel] + i, out);
            peaks = max (peaks, abs (out));
        }
    }

    TESS_ALWAYS_INLINE F mix (F wet, F dry, int i) const
    {
        if constexpr (mixesDry)
            return mixed (wet, dry, L::load (state.mix + i), F (block.wetCompensation), F (block.outputGain));
        else
            return wet * block.outputGain;
    }

    TESS_ALWAYS_INLINE float close (int begin, int end)
    {
        if constexpr (deferred)
        {
            for (int c = 0; c < 2; ++c)
            {
                float* wet = state.wet[c];
                float z = state.toneMemory[c];
                const float a = block.toneCoefficient;
                if (block.tone < 0)
                {
                    for (int i = begin; i < end; ++i)
                    {
                        z = z + (wet[i] - z) * a;
                        wet[i] = z;
                    }
                }
                else if (block.tone > 0)
                {
                    const float g = block.trebleGain;
                    for (int i = begin; i < end; ++i)
                    {
                        const float w = wet[i];
                        z = z + (w - z) * a;
                        wet[i] = w + (w - z) * g;
                    }
                }
                state.toneMemory[c] = z;
                for (int i = begin; i < end; i += L::width)
                {
                    const F dry = L::load (io[c] + i);
                    const F out = block.bypassed ? dry : mix (L::load (wet + i), dry, i);
                    L::store (io[c] + i, out);
                    peaks = max (peaks, abs (out));
                }
            }
        }
        return L::maxLane (peaks);
    }

    KernelState& state;
    const BlockSettings& block;
    float* io[2];
    F peaks;
};

//==============================================================================
// The modes. Each runs samples [begin, end) of a chunk in steps of L::width.

struct Chorus
{
    static constexpr bool mixesDry = modeTraits (chorus).mixesDry;
    static float shortestDelay (const BlockSettings& b) { return kChorusBaseMs[0] * b.samplesPerMs; }

    template <class L, int wave, bool deferred>
    static float run (KernelState& s, const BlockSettings& b, float* left, float* right, int begin, int end, float peak)
    {
        using F = typename L::F;
        Output<L, mixesDry, deferred> output (s, b, left, right, peak);
        Slots<L> slots (s.writeIndex + begin);
        const F tanh6 (b.tanh6), samplesPerMs (b.samplesPerMs), offset (b.stereoOffset);
        F lastWet[2] { F (0.0f), F (0.0f) };
        for (int i = begin; i < end; i += L::width, slots.advance())
        {
            const F p0 = nextPhases<L> (s.lfo);
            const F depth = L::load (s.depth + i);
            for (int c = 0; c < 2; ++c)
            {
                const F p = wrapPhase (c == 0 ? p0 : p0 + offset);
                const F x = L::load (output.io[c] + i);
                const F w = throughLine<L> (
                    s.delayLines[c], slots.first,
                    [&]
                    {
                        F sum (0.0f);
                        for (int voice = 0; voice < 3; ++voice)
                        {
                            const F v = waveShape<wave> (wrapPhase (p + kChorusPhaseOffset[voice]), tanh6);
                            sum = sum + readDelay<L> (s.delayLines[c], slots, chorusDelay (v, depth, kChorusBaseMs[voice], samplesPerMs));
                        }
                        return sum * kChorusVoiceGain;
                    },
                    [&] (F wet) { return feedbackInput<L> (x, wet, s.delayFeedback[c], s.feedback + i, kChorusFeedback, b.noFeedback); });
                if (! b.noFeedback)
                    s.delayFeedback[c] = L::last (w);
                lastWet[c] = w;
                output.put (c, i, w, x);
            }
        }
        // The last wet sample is what the next sample feeds back.
        for (int c = 0; c < 2; ++c)
            s.delayFeedback[c] = L::last (lastWet[c]);
        return output.close (begin, end);
    }
};

struct Flanger
{
    static constexpr bool mixesDry = modeTraits (flanger).mixesDry;
    static float shortestDelay (const BlockSettings& b) { return 0.25f * b.samplesPerMs; }

    template <class L, int wave, bool deferred>
    static float run (KernelState& s, const BlockSettings& b, float* left, float* right, int begin, int end, float peak)
    {
        using F = typename L::F;
        Output<L, mixesDry, deferred> output (s, b, left, right, peak);
        Slots<L> slots (s.writeIndex + begin);
        const F tanh6 (b.tanh6), samplesPerMs (b.samplesPerMs), offset (b.stereoOffset);
        F lastWet[2] { F (0.0f), F (0.0f) };
        for (int i = begin; i < end; i += L::width, slots.advance())
        {
            const F p0 = nextPhases<L> (s.lfo);
            const F depth = L::load (s.depth + i);
            for (int c = 0; c < 2; ++c)
            {
                const F q = waveShape<wave> (wrapPhase (c == 0 ? p0 : p0 + offset), tanh6);
                const F x = L::load (output.io[c] + i);
                const F w = throughLine<L> (
                    s.delayLines[c], slots.first,
                    [&] { return readDelay<L> (s.delayLines[c], slots, flangerDelay (q, depth, samplesPerMs)); },
                    [&] (F wet) { return feedbackInput<L> (x, wet, s.delayFeedback[c], s.feedback + i, kFlangerFeedback, b.noFeedback); });
                if (! b.noFeedback)
                    s.delayFeedback[c] = L::last (w);
                lastWet[c] = w;
                output.put (c, i, w, x);
            }
        }
        // The last wet sample is what the next sample feeds back.
        for (int c = 0; c < 2; ++c)
            s.delayFeedback[c] = L::last (lastWet[c]);
        return output.close (begin, end);
    }
};

struct Vibrato
{
    static constexpr bool mixesDry = modeTraits (vibrato).mixesDry;
    static float shortestDelay (const BlockSettings& b) { return b.samplesPerMs; }

    template <class L, int wave, bool deferred>
    static float run (KernelState& s, const BlockSettings& b, float* left, float* right, int begin, int end, float peak)
    {
        using F = typename L::F;
        Output<L, mixesDry, deferred> output (s, b, left, right, peak);
        Slots<L> slots (s.writeIndex + begin);
        const F tanh6 (b.tanh6), samplesPerMs (b.samplesPerMs), offset (b.stereoOffset);
        const F twoPiRate (b.twoPiVibratoRate), sampleRate (b.sampleRate);
        for (int i = begin; i < end; i += L::width, slots.advance())
        {
            const F p0 = nextPhases<L> (s.lfo);
            const F amplitude = vibratoAmplitude (L::load (s.depth + i), twoPiRate, sampleRate, samplesPerMs);
            for (int c = 0; c < 2; ++c)
            {
                const F q = waveShape<wave> (wrapPhase (c == 0 ? p0 : p0 + offset), tanh6);
                const F x = L::load (output.io[c] + i);
                const F w = throughLine<L> (
                    s.delayLines[c], slots.first,
                    [&] { return readDelay<L> (s.delayLines[c], slots, vibratoDelay (q, amplitude, samplesPerMs)); },
                    [&] (F) { return x; });
                output.put (c, i, w, x);
            }
        }
        return output.close (begin, end);
    }
};

struct Tremolo
{
    static constexpr bool mixesDry = modeTraits (tremolo).mixesDry;
    static float shortestDelay (const BlockSettings&) { return 1.0e9f; }

    template <class L, int wave, bool deferred>
    static float run (KernelState& s, const BlockSettings& b, float* left, float* right, int begin, int end, float peak)
    {
        using F = typename L::F;
        Output<L, mixesDry, deferred> output (s, b, left, right, peak);
        Slots<L> slots (s.writeIndex + begin);
        const F tanh6 (b.tanh6), offset (b.stereoOffset);
        for (int i = begin; i < end; i += L::width, slots.advance())
        {
            const F p0 = nextPhases<L> (s.lfo);
            const F depth = L::load (s.depth + i);
            for (int c = 0; c < 2; ++c)
            {
                const F q = waveShape<wave> (wrapPhase (c == 0 ? p0 : p0 + offset), tanh6);
                const F x = L::load (output.io[c] + i);
                writeLine<L> (s.delayLines[c], slots.first, x);
                output.put (c, i, x * tremoloGain (q, depth), x);
            }
        }
        return output.close (begin, end);
    }
};

struct AutoPan
{
    static constexpr bool mixesDry = modeTraits (autoPan).mixesDry;
    static float shortestDelay (const BlockSettings&) { return 1.0e9f; }

    template <class L, int wave, bool deferred>
    static float run (KernelState& s, const BlockSettings& b, float* left, float* right, int begin, int end, float peak)
    {
        using F = typename L::F;
        Output<L, mixesDry, deferred> output (s, b, left, right, peak);
        Slots<L> slots (s.writeIndex + begin);
        const F tanh6 (b.tanh6);
        for (int i = begin; i < end; i += L::width, slots.advance())
        {
            // Both channels pan by the LFO without the stereo offset.
            const F p0 = nextPhases<L> (s.lfo);
            const F angle = autoPanAngle (waveShape<wave> (p0, tanh6) * L::load (s.depth + i));
            F gains[2];
            maths::sinCosQuarter (angle, gains[1], gains[0]);
            for (int c = 0; c < 2; ++c)
            {
                const F x = L::load (output.io[c] + i);
                writeLine<L> (s.delayLines[c], slots.first, x);
                output.put (c, i, x * kSqrtTwo * gains[c], x);
            }
        }
        return output.close (begin, end);
    }
};

// The phaser's coefficients are vectors like the other modes' delays; its all-pass chain
// runs sample by sample with both channels side by side in the lanes of one register
// (P, see the lane types' pair struct).
template <class P>
struct Phaser
{
    static constexpr bool mixesDry = modeTraits (phaser).mixesDry;
    static float shortestDelay (const BlockSettings&) { return 1.0e9f; }

    template <class L, int wave, bool deferred>
    static float run (KernelState& s, const BlockSettings& b, float* left, float* right, int begin, int end, float peak)
    {
        using F = typename L::F;
        Output<L, mixesDry, deferred> output (s, b, left, right, peak);
        Slots<L> slots (s.writeIndex + begin);
        const F tanh6 (b.tanh6), offset (b.stereoOffset), sampleRate (b.sampleRate);
        for (int i = begin; i < end; i += L::width, slots.advance())
        {
            const F p0 = nextPhases<L> (s.lfo);
            const F depth = L::load (s.depth + i);
            for (int c = 0; c < 2; ++c)
            {
                const F q = waveShape<wave> (wrapPhase (c == 0 ? p0 : p0 + offset), tanh6);
                L::store (s.coefficient[c] + i, phaserCoefficient (phaserCorner (q, depth, sampleRate), sampleRate));
                writeLine<L> (s.delayLines[c], slots.first, L::load (output.io[c] + i));
            }
        }

        chain (s, b, left, right, begin, end);

        for (int i = begin; i < end; i += L::width)
            for (int c = 0; c < 2; ++c)
                output.put (c, i, L::load (s.wet[c] + i), L::load (output.io[c] + i));
        return output.close (begin, end);
    }

    static void chain (KernelState& s, const BlockSettings& b, const float* left, const float* right, int begin, int end)
    {
        using V = typename P::F;
        V memories[kAllpassStages];
        for (int j = 0; j < kAllpassStages; ++j)
            memories[j] = P::make (s.allpass[0][j], s.allpass[1][j]);
        V last = P::make (s.phaserFeedback[0], s.phaserFeedback[1]);
        for (int i = begin; i < end; ++i)
        {
            const V a = P::make (s.coefficient[0][i], s.coefficient[1][i]);
            V u = P::make (left[i], right[i]);
            if (! b.noFeedback)
                u = u + last * V (kPhaserFeedback * s.feedback[i]);
            for (auto& m : memories)
            {
                const V y = a * u + m;
                m = u - a * y;
                u = y;
            }
            last = u;
            P::split (u, s.wet[0][i], s.wet[1][i]);
        }
        for (int j = 0; j < kAllpassStages; ++j)
            P::split (memories[j], s.allpass[0][j], s.allpass[1][j]);
        P::split (last, s.phaserFeedback[0], s.phaserFeedback[1]);
    }
};

//==============================================================================

template <class Mode, class L, bool deferred>
float runWave (KernelState& s, const BlockSettings& b, float* left, float* right, int begin, int end, float peak)
{
    switch (b.wave)
    {
        case triangle: return Mode::template run<L, triangle, deferred> (s, b, left, right, begin, end, peak);
        case square: return Mode::template run<L, square, deferred> (s, b, left, right, begin, end, peak);
        case ramp: return Mode::template run<L, ramp, deferred> (s, b, left, right, begin, end, peak);
        default: return Mode::template run<L, sine, deferred> (s, b, left, right, begin, end, peak);
    }
}

template <class Mode, class L>
float runSamples (KernelState& s, const BlockSettings& b, float* left, float* right, int begin, int end, float peak)
{
    if (begin >= end)
        return peak;
    if (b.tone != 0 || b.bypassed)
        return runWave<Mode, L, true> (s, b, left, right, begin, end, peak);
    return runWave<Mode, L, false> (s, b, left, right, begin, end, peak);
}

// A chunk: whole vectors where the delays allow reading a vector before writing it
// (delays of at least the vector's width plus two samples), else narrower vectors (the
// flanger's shortest delay is 12 samples at 48 kHz, 8 at 32 kHz), the rest one sample
// at a time (the flanger below 24 kHz, where its shortest delay is under six samples).
template <class Mode, class Wide, class Narrow, class Single>
float chunk (KernelState& s, const BlockSettings& b, float* left, float* right, int n, float peak)
{
    const float shortest = b.serialPhase ? 0.0f : Mode::shortestDelay (b);
    int body = 0;
    if (shortest >= static_cast<float> (Wide::width + 2))
    {
        body = n - n % Wide::width;
        peak = runSamples<Mode, Wide> (s, b, left, right, 0, body, peak);
    }
    else if (shortest >= static_cast<float> (Narrow::width + 2))
    {
        body = n - n % Narrow::width;
        peak = runSamples<Mode, Narrow> (s, b, left, right, 0, body, peak);
    }
    return runSamples<Mode, Single> (s, b, left, right, body, n, peak);
}

// Narrow may be Wide itself where the instruction set has one vector width.
template <class Wide, class Narrow, class Single, class Pair>
constexpr KernelSet makeKernelSet (const char* name)
{
    static_assert (kModeCount == 6, "one kernel per mode, in the order of kModes");
    return { name,
             { chunk<Chorus, Wide, Narrow, Single>, chunk<Flanger, Wide, Narrow, Single>, chunk<Phaser<Pair>, Wide, Narrow, Single>,
               chunk<Tremolo, Wide, Narrow, Single>, chunk<AutoPan, Wide, Narrow, Single>, chunk<Vibrato, Wide, Narrow, Single> } };
}
} // namespace
} // namespace tessdsp::kernels
