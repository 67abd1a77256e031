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
#include <utility>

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
                        wet[i] = lowpassStep (z, wet[i], a);
                }
                else if (block.tone > 0)
                {
                    // The treble above the lowpass, raised.
                    const float g = block.trebleGain;
                    for (int i = begin; i < end; ++i)
                    {
                        const float w = wet[i];
                        wet[i] = w + (w - lowpassStep (z, w, a)) * g;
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

// Chorus, Flanger and Vibrato: the wet sample is read from the channel's delay line by the
// mode's formula (Delays, see Formulas.h); a mode with feedback writes the dry input
// plus its previous wet sample into the line, the others the dry input.
template <Mode mode, class Delays>
struct DelayKernel
{
    static constexpr bool mixesDry = modeTraits (mode).mixesDry;
    static constexpr bool feedsBack = (modeTraits (mode).memories & delayFeedbackMemory) != 0;
    static_assert (feedsBack == (Delays::kFeedbackGain != 0.0f), "a mode that feeds back keeps the last wet sample");

    static float shortestDelay (const BlockSettings& b) { return Delays::kShortestMs * b.samplesPerMs; }

    template <class L, int wave, bool deferred>
    static float run (KernelState& s, const BlockSettings& b, float* left, float* right, int begin, int end, float peak)
    {
        using F = typename L::F;
        Output<L, mixesDry, deferred> output (s, b, left, right, peak);
        Slots<L> slots (s.writeIndex + begin);
        const DelayConstants<F> constants { F (b.tanh6), F (b.samplesPerMs), F (b.sampleRate), F (b.twoPiVibratoRate) };
        const F offset (b.stereoOffset);
        constexpr int voices = Delays::kVoices;
        static_assert (voices <= kMaxVoices);

        // Two passes: the delays of the whole chunk, then the reads. Each pass alone is a
        // short chain of dependent steps per vector, so the processor works on several
        // vectors at once; in one pass the chain from the LFO phase through the wave shape
        // and the read to the output is too long for that.
        for (int i = begin; i < end; i += L::width)
        {
            const F p0 = nextPhases<L> (s.lfo);
            const F sweep = Delays::sweep (L::load (s.depth + i), constants);
            for (int c = 0; c < 2; ++c)
            {
                F delays[voices];
                Delays::template delays<wave> (wrapPhase (c == 0 ? p0 : p0 + offset), sweep, constants, delays);
                for (int v = 0; v < voices; ++v)
                    L::store (s.delays[c][v] + i, delays[v]);
            }
        }

        F lastWet[2] { F (0.0f), F (0.0f) };
        for (int i = begin; i < end; i += L::width, slots.advance())
        {
            for (int c = 0; c < 2; ++c)
            {
                const F x = L::load (output.io[c] + i);
                const float* line = s.delayLines[c];
                const F w = throughLine<L> (
                    s.delayLines[c], slots.first,
                    [&]
                    {
                        F reads[voices];
                        for (int v = 0; v < voices; ++v)
                            reads[v] = readDelay<L> (line, slots, L::load (s.delays[c][v] + i));
                        return Delays::wet (reads);
                    },
                    [&] (F wet)
                    {
                        if constexpr (feedsBack)
                            return feedbackInput<L> (x, wet, s.delayFeedback[c], s.feedback + i, Delays::kFeedbackGain, b.noFeedback);
                        else
                            return x;
                    });
                if constexpr (feedsBack)
                {
                    if (! b.noFeedback)
                        s.delayFeedback[c] = L::last (w);
                    lastWet[c] = w;
                }
                output.put (c, i, w, x);
            }
        }
        // The last wet sample is what the next sample feeds back.
        if constexpr (feedsBack)
            for (int c = 0; c < 2; ++c)
                s.delayFeedback[c] = L::last (lastWet[c]);
        return output.close (begin, end);
    }
};

// The modes that read no delay line (they still write it, so that a delay mode chosen
// later finds the recent input).
struct WithoutDelays
{
    static float shortestDelay (const BlockSettings&) { return kNoDelay; }
};

struct Tremolo : WithoutDelays
{
    static constexpr bool mixesDry = modeTraits (tremolo).mixesDry;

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

struct AutoPan : WithoutDelays
{
    static constexpr bool mixesDry = modeTraits (autoPan).mixesDry;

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
struct Phaser : WithoutDelays
{
    static constexpr bool mixesDry = modeTraits (phaser).mixesDry;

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
                u = allpassStep (m, u, a);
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

// The kernel of each mode, by its index in the mode table; a mode without one stops the
// kernel sets from compiling. Pair is the lane type of the phaser's chain.
template <int mode, class Pair>
struct KernelOf;
template <class Pair>
struct KernelOf<chorus, Pair> { using type = DelayKernel<chorus, ChorusDelays>; };
template <class Pair>
struct KernelOf<flanger, Pair> { using type = DelayKernel<flanger, FlangerDelays>; };
template <class Pair>
struct KernelOf<phaser, Pair> { using type = Phaser<Pair>; };
template <class Pair>
struct KernelOf<tremolo, Pair> { using type = Tremolo; };
template <class Pair>
struct KernelOf<autoPan, Pair> { using type = AutoPan; };
template <class Pair>
struct KernelOf<vibrato, Pair> { using type = DelayKernel<vibrato, VibratoDelays>; };

template <class Wide, class Narrow, class Single, class Pair, size_t... modes>
constexpr KernelSet kernelSetOf (const char* name, std::index_sequence<modes...>)
{
    return { name, { chunk<typename KernelOf<static_cast<int> (modes), Pair>::type, Wide, Narrow, Single>... } };
}

// One chunk kernel per row of the mode table, in its order. Narrow may be Wide itself
// where the instruction set has one vector width.
template <class Wide, class Narrow, class Single, class Pair>
constexpr KernelSet makeKernelSet (const char* name)
{
    return kernelSetOf<Wide, Narrow, Single, Pair> (name, std::make_index_sequence<kModeCount> {});
}
} // namespace
} // namespace tessdsp::kernels
