#include "Engine.h"

#include "FloatMode.h"
#include "Lfo.h"
#include "Tempo.h"
#include "Waves.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace tessdsp
{
namespace
{
int nearestInt (float value) { return static_cast<int> (std::nearbyint (value)); }

// Every value within its parameter's range; a NaN (which no host should send) becomes
// the default. Values from the parameters are in range already and pass unchanged.
RawParameters withinRanges (const RawParameters& raw)
{
    RawParameters safe;
    for (size_t i = 0; i < safe.size(); ++i)
    {
        const auto& info = params::kTable[i];
        const float v = raw[i];
        safe[i] = std::isnan (v) ? info.defaultValue : std::clamp (v, info.minimum, info.maximum);
    }
    return safe;
}

// 20 log10 (peak) for the level meter: the exponent and a series for the logarithm of
// the mantissa (in [sqrt 1/2, sqrt 2)), within about 1e-6 dB; exactly 0 dB at 1.
float decibels (float peak)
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
    constexpr float kDecibelsPerNeper = 8.6858896f; // 20 / ln 10
    constexpr float kDecibelsPerOctave = 6.0205999f; // 20 log10 2
    return static_cast<float> (exponent) * kDecibelsPerOctave + 2.0f * series * kDecibelsPerNeper;
}

bool sameValues (const RawParameters& a, const RawParameters& b)
{
    return std::memcmp (a.data(), b.data(), sizeof (float) * a.size()) == 0;
}
} // namespace

ModulationEngine::ModulationEngine() : kernels (&bestKernels()) {}

void ModulationEngine::prepare (double sampleRate, const RawParameters& unchecked)
{
    const auto raw = withinRanges (unchecked);
    // A host that reports no usable sample rate gets the engine's initial one.
    constexpr double kHighestSampleRate = 10.0e6;
    storedSampleRate = sampleRate > 0.0 && sampleRate <= kHighestSampleRate ? sampleRate : 48000.0;
    std::memset (state.delayLines, 0, sizeof (state.delayLines));
    state.writeIndex = 0;
    clearKernelMemories();
    state.toneMemory[0] = state.toneMemory[1] = 0.0f;
    lfo::setPhase (state.lfo, 0.0);

    depthRamp.reset (storedSampleRate);
    mixRamp.reset (storedSampleRate);
    feedbackRamp.reset (storedSampleRate);
    depthRamp.jumpTo (raw[params::depth] * 0.01f);
    mixRamp.jumpTo (raw[params::mix] * 0.01f);
    feedbackRamp.jumpTo (raw[params::feedback] * 0.01f);

    parametersKnown = false;
    rampArraysFilled = false;
}

void ModulationEngine::clearKernelMemories()
{
    state.delayFeedback[0] = state.delayFeedback[1] = 0.0f;
    std::memset (state.allpass, 0, sizeof (state.allpass));
    state.phaserFeedback[0] = state.phaserFeedback[1] = 0.0f;
}

void ModulationEngine::settleMemories()
{
    // The recursive memories (the feedback memories, the all-pass stages and the tone
    // filter) are checked after every chunk:
    // - a NaN or infinity from the input would stay in them for good; they restart from
    //   silence instead (with finite input they are always finite);
    // - with denormals flushed to zero, a decay can stall at a tiny normal number whose
    //   next step would be denormal (z + (0 - z) a stays z), so that silence never
    //   becomes exact zero; values below 1e-20 (-400 dB) are set to zero.
    auto restart = [] (float& memory)
    {
        if (! (std::abs (memory) >= 1.0e-20f && std::abs (memory) <= 3.4e38f))
            memory = 0.0f;
    };
    for (int c = 0; c < 2; ++c)
    {
        if ((mode == chorus || mode == flanger) && ! block.noFeedback)
            restart (state.delayFeedback[c]);
        if (mode == phaser)
        {
            restart (state.phaserFeedback[c]);
            for (float& memory : state.allpass[c])
                restart (memory);
        }
        if (block.tone != 0)
            restart (state.toneMemory[c]);
    }
}

void ModulationEngine::applyParameters (const RawParameters& unchecked)
{
    const auto raw = withinRanges (unchecked);
    mode = clampedMode (nearestInt (raw[params::mode]));
    note = nearestInt (raw[params::note]);
    synced = raw[params::sync] > 0.5f;
    rateHz = raw[params::rate];

    const auto& traits = modeTraits (mode);
    block.wave = nearestInt (raw[params::wave]);
    block.tanh6 = tanhOfSix();
    block.stereoOffset = raw[params::stereo] * 0.01f * 0.5f;
    block.sampleRate = static_cast<float> (storedSampleRate);
    block.samplesPerMs = block.sampleRate * 0.001f;

    const float tone = raw[params::tone] * 0.01f;
    const float toneExponent = tone < 0.0f ? -kTwoPi * (1500.0f + 18000.0f * (tone + 1.0f)) : -50265.484f;
    block.toneCoefficient = 1.0f - std::exp (toneExponent / block.sampleRate);
    block.trebleGain = 1.2f * tone;
    block.tone = tone < -0.01f ? -1 : tone > 0.01f ? 1 : 0;

    block.bypassed = raw[params::bypass] > 0.5f;
    const float outDb = raw[params::out];
    block.outputGain = outDb > -100.0f ? std::pow (10.0f, outDb * 0.05f) : 0.0f;
    block.mixesDry = traits.mixesDry;
    block.wetCompensation = traits.wetCompensation;

    const float depth = raw[params::depth] * 0.01f, mix = raw[params::mix] * 0.01f, feedback = raw[params::feedback] * 0.01f;
    if (depth != depthRamp.targetValue() || mix != mixRamp.targetValue() || feedback != feedbackRamp.targetValue())
        rampArraysFilled = false;
    depthRamp.setTarget (depth);
    mixRamp.setTarget (mix);
    feedbackRamp.setTarget (feedback);

    incrementBpm = -1.0f; // work the rate out again
}

void ModulationEngine::updateIncrement()
{
    const double rate = lfoRateHz (synced, rateHz, note, lastHostBpm);
    double increment = rate / storedSampleRate;
    // Only sample rates far below any audio rate give more than a cycle per sample.
    increment -= std::floor (increment);
    lfo::setIncrement (state.lfo, increment);
    block.serialPhase = increment >= 1.0 / 16.0;
    // The vibrato's sweep follows the LFO rate; the rate's parameters are read once per
    // block like all others.
    block.twoPiVibratoRate = kTwoPi * std::max (static_cast<float> (rate), 0.05f);
    incrementBpm = lastHostBpm;
}

void ModulationEngine::fillRamps (int n)
{
    // A ramp that stands still fills its array once; later chunks find it filled.
    if (rampArraysFilled)
        return;
    const bool moving = depthRamp.isRamping() || mixRamp.isRamping() || feedbackRamp.isRamping();
    const int length = moving ? n : kChunk;
    depthRamp.fill (state.depth, length);
    mixRamp.fill (state.mix, length);
    feedbackRamp.fill (state.feedback, length);
    rampArraysFilled = ! moving;
    block.noFeedback = ! feedbackRamp.isRamping() && feedbackRamp.targetValue() == 0.0f && ! moving;
}

void ModulationEngine::process (float* left, float* right, int numSamples, const RawParameters& raw,
                                const HostPosition* position)
{
    const ScopedFlushDenormals noDenormals;

    if (! parametersKnown || ! sameValues (raw, lastRaw))
    {
        applyParameters (raw);
        lastRaw = raw;
        parametersKnown = true;
    }

    if (mode != lastMode)
    {
        clearKernelMemories();
        lastMode = mode;
    }

    if (position != nullptr)
    {
        if (position->hasBpm && position->bpm > 1.0 && std::isfinite (position->bpm))
            lastHostBpm = static_cast<float> (position->bpm);

        if (synced && position->hasPpq && position->isPlaying && std::isfinite (position->ppq))
        {
            // Lock the LFO to the song position at every block start while playing.
            const double y = position->ppq / noteBeats (note);
            double locked = y - std::trunc (y);
            if (locked < 0.0)
                locked += 1.0;
            lfo::setPhase (state.lfo, locked);
        }
    }

    if (incrementBpm < 0.0f || (synced && incrementBpm != lastHostBpm))
        updateIncrement();

    float peak = 0.0f;
    const auto kernel = kernels->modes[mode];
    for (int start = 0; start < numSamples; start += kChunk)
    {
        const int n = std::min (kChunk, numSamples - start);
        fillRamps (n);
        peak = kernel (state, block, left + start, right + start, n, peak);
        state.writeIndex = (state.writeIndex + n) & kDelayMask;
        settleMemories();
    }

    const double phase = state.lfo.value;
    publishedPhaseLeft = static_cast<float> (phase);
    const double rightPhase = phase + static_cast<double> (block.stereoOffset);
    publishedPhaseRight = static_cast<float> (rightPhase >= 1.0 ? rightPhase - 1.0 : rightPhase);

    // An infinite output sample is not measured: it would pin the held level at infinity,
    // which no finite fall of 1.5 dB per block brings down again.
    const float level = peak > 0.0f && peak <= 3.4e38f ? std::max (decibels (peak), -100.0f) : -100.0f;
    heldLevelDb = std::max (heldLevelDb - 1.5f, level);
}
} // namespace tessdsp
