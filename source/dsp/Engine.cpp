#include "Engine.h"

#include "FloatMode.h"
#include "Formulas.h"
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
    warmUpKernels();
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

void ModulationEngine::warmUpKernels()
{
    // Every kernel runs once on a few samples of silence, with every wave shape, with and
    // without the tone filter, so that no kernel's code is first touched on the audio
    // thread: paging it in there, when a mode is first chosen, cost a block up to tens of
    // microseconds. The state this leaves behind is cleared by prepare().
    constexpr int kFrames = 9; // a vector of eight and one sample alone
    BlockSettings settings;
    settings.sampleRate = static_cast<float> (storedSampleRate);
    settings.samplesPerMs = settings.sampleRate * 0.001f;
    settings.tanh6 = tanhOfSix();
    // A block's own rate: the vibrato's sweep divides by it.
    settings.twoPiVibratoRate = formulas::VibratoDelays::twoPiRate (1.0f);
    for (const auto kernel : kernels->modes)
        for (int wave = sine; wave <= ramp; ++wave)
            for (int tone = 0; tone <= 1; ++tone)
            {
                float left[kFrames] {}, right[kFrames] {};
                settings.wave = wave;
                settings.tone = tone;
                kernel (state, settings, left, right, kFrames, 0.0f);
            }
}

void ModulationEngine::clearKernelMemories()
{
    forEachMemory (state, allMemories(), [] (float& memory) { memory = 0.0f; });
}

void ModulationEngine::settleMemories()
{
    // The recursive memories (the mode's and the tone filter's) are checked after every
    // chunk:
    // - a NaN or infinity from the input would stay in them for good; they restart from
    //   silence instead (with finite input they are always finite);
    // - with denormals flushed to zero, a decay can stall at a tiny normal number whose
    //   next step would be denormal (z + (0 - z) a stays z), so that silence never
    //   becomes exact zero; values below 1e-20 (-400 dB) are set to zero.
    // Without feedback the delay feedback memory is only the last wet sample, which
    // nothing reads; it is left as it is.
    auto restart = [] (float& memory)
    {
        if (! (std::abs (memory) >= 1.0e-20f && std::abs (memory) <= 3.4e38f))
            memory = 0.0f;
    };
    unsigned memories = modeTraits (mode).memories;
    if (block.noFeedback)
        memories &= ~static_cast<unsigned> (delayFeedbackMemory);
    if (memories != noMemory)
        forEachMemory (state, memories, restart);
    if (block.tone != 0)
        for (float& memory : state.toneMemory)
            restart (memory);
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
    block.toneCoefficient = formulas::toneCoefficient (tone, block.sampleRate);
    block.trebleGain = formulas::trebleGain (tone);
    block.tone = formulas::toneDirection (tone);

    block.bypassed = raw[params::bypass] > 0.5f;
    block.outputGain = formulas::gainOfDecibels (raw[params::out]);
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
    block.twoPiVibratoRate = formulas::VibratoDelays::twoPiRate (static_cast<float> (rate));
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
    const float level = peak > 0.0f && peak <= 3.4e38f ? std::max (formulas::decibelsOfPeak (peak), formulas::kSilenceDb)
                                                       : formulas::kSilenceDb;
    heldLevelDb = std::max (heldLevelDb - 1.5f, level);
}
} // namespace tessdsp
