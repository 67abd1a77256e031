#include "Engine.h"

#include "FloatMode.h"
#include "Kernels.h"
#include "Tempo.h"
#include "Waves.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <emmintrin.h>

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

// The map passes run over whole vectors of 8; the scratch arrays are sized for that.
int paddedLength (int n) { return (n + 7) & ~7; }

void toneFilter (float* wet, int n, float& memory, float tone, float coefficient, float trebleGain)
{
    float z = memory;
    if (tone < -0.01f)
    {
        for (int i = 0; i < n; ++i)
        {
            z = z + (wet[i] - z) * coefficient;
            wet[i] = z;
        }
    }
    else if (tone > 0.01f)
    {
        for (int i = 0; i < n; ++i)
        {
            const float w = wet[i];
            z = z + (w - z) * coefficient;
            wet[i] = w + (w - z) * trebleGain;
        }
    }
    memory = z;
}

// Writes the LFO phase of n samples (as float) and returns the phase after them. The
// phase is accumulated in double precision so that it never drifts; the serial sum is
// kept exactly, four samples at a time where no wrap can fall among them.
// Sets reachesOne when a phase rounded to float is 1.0, which wrapping turns into 0.
double lfoPhases (double phase, double increment, float* out, int n, bool& reachesOne)
{
    // Below this, four steps can neither wrap nor round up to 1.0f.
    constexpr double kSafelyBelowOne = 1.0 - 1.0 / 16777216.0;
    const bool small = increment >= 0.0 && increment < 0.25;
    reachesOne = false;
    int i = 0;
    while (i < n)
    {
        if (small && i + 4 <= n)
        {
            const double p1 = phase + increment, p2 = p1 + increment, p3 = p2 + increment, p4 = p3 + increment;
            if (p4 < kSafelyBelowOne)
            {
                const __m128 low = _mm_cvtpd_ps (_mm_setr_pd (phase, p1));
                const __m128 high = _mm_cvtpd_ps (_mm_setr_pd (p2, p3));
                _mm_storeu_ps (out + i, _mm_movelh_ps (low, high));
                phase = p4;
                i += 4;
                continue;
            }
        }
        out[i] = static_cast<float> (phase);
        reachesOne = reachesOne || out[i] == 1.0f;
        ++i;
        phase += increment;
        if (phase >= 1.0)
            phase -= 1.0;
    }
    return phase;
}

float absolutePeak (const float* samples, int n, float peak)
{
    for (int i = 0; i < n; ++i)
        peak = std::max (peak, std::abs (samples[i])); // a NaN sample leaves the peak alone
    return peak;
}
} // namespace

ModulationEngine::ModulationEngine() : kernels (cpuHasAvx2() ? &avx2Kernels() : &sse2Kernels()) {}

void ModulationEngine::prepare (double sampleRate, const RawParameters& unchecked)
{
    const auto raw = withinRanges (unchecked);
    // A host that reports no usable sample rate gets the engine's initial one.
    constexpr double kHighestSampleRate = 10.0e6;
    storedSampleRate = sampleRate > 0.0 && sampleRate <= kHighestSampleRate ? sampleRate : 48000.0;
    phase = 0.0;
    std::memset (delayLines, 0, sizeof (delayLines));
    writeIndex = 0;
    clearKernelMemories();
    toneMemory[0] = toneMemory[1] = 0.0f;

    depthRamp.reset (storedSampleRate);
    mixRamp.reset (storedSampleRate);
    feedbackRamp.reset (storedSampleRate);
    depthRamp.jumpTo (raw[params::depth] * 0.01f);
    mixRamp.jumpTo (raw[params::mix] * 0.01f);
    feedbackRamp.jumpTo (raw[params::feedback] * 0.01f);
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
        if (! std::isfinite (memory) || std::abs (memory) < 1.0e-20f)
            memory = 0.0f;
    };
    for (int c = 0; c < 2; ++c)
    {
        restart (delayFeedback[c]);
        restart (phaserFeedback[c]);
        restart (toneMemory[c]);
        for (float& memory : allpass[c])
            restart (memory);
    }
}

void ModulationEngine::clearKernelMemories()
{
    delayFeedback[0] = delayFeedback[1] = 0.0f;
    std::memset (allpass, 0, sizeof (allpass));
    phaserFeedback[0] = phaserFeedback[1] = 0.0f;
}

void ModulationEngine::process (float* left, float* right, int numSamples, const RawParameters& unchecked,
                                const HostPosition* position)
{
    const ScopedFlushDenormals noDenormals;
    const auto raw = withinRanges (unchecked);

    BlockSettings block {};
    block.mode = nearestInt (raw[params::mode]);
    block.wave = nearestInt (raw[params::wave]);
    const int note = nearestInt (raw[params::note]);
    const bool synced = raw[params::sync] > 0.5f;

    if (block.mode != lastMode)
    {
        clearKernelMemories();
        lastMode = block.mode;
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
            phase = locked;
        }
    }

    const double rateHz = lfoRateHz (synced, raw[params::rate], note, lastHostBpm);
    block.phaseIncrement = rateHz / storedSampleRate;
    block.stereoOffset = raw[params::stereo] * 0.01f * 0.5f;

    block.sampleRate = static_cast<float> (storedSampleRate);
    block.samplesPerMs = block.sampleRate * 0.001f;
    block.tanh6 = tanh6;
    // The vibrato's sweep follows the LFO rate; the rate's parameters are read once per
    // block like all others.
    block.twoPiVibratoRate = kTwoPi * std::max (static_cast<float> (rateHz), 0.05f);

    // The tone coefficient and the output gain are recomputed only when their inputs
    // change; the values are the same either way.
    block.tone = raw[params::tone] * 0.01f;
    if (block.tone != cachedTone || block.sampleRate != cachedToneSampleRate)
    {
        const float toneExponent = block.tone < 0.0f ? -kTwoPi * (1500.0f + 18000.0f * (block.tone + 1.0f)) : -50265.484f;
        cachedToneCoefficient = 1.0f - std::exp (toneExponent / block.sampleRate);
        cachedTone = block.tone;
        cachedToneSampleRate = block.sampleRate;
    }
    block.toneCoefficient = cachedToneCoefficient;
    block.trebleGain = 1.2f * block.tone;

    block.bypassed = raw[params::bypass] > 0.5f;
    const float outDb = raw[params::out];
    if (outDb != cachedOutDb)
    {
        cachedOutputGain = outDb > -100.0f ? std::pow (10.0f, outDb * 0.05f) : 0.0f;
        cachedOutDb = outDb;
    }
    block.outputGain = cachedOutputGain;

    depthRamp.setTarget (raw[params::depth] * 0.01f);
    mixRamp.setTarget (raw[params::mix] * 0.01f);
    feedbackRamp.setTarget (raw[params::feedback] * 0.01f);

    block.wetCompensation = block.mode == phaser ? 1.0f : 0.85f;

    float peak = 0.0f;
    for (int start = 0; start < numSamples; start += kChunk)
        peak = processChunk (left + start, right + start, std::min (kChunk, numSamples - start), block, peak);

    publishedPhaseLeft = static_cast<float> (phase);
    const double rightPhase = phase + static_cast<double> (block.stereoOffset);
    publishedPhaseRight = static_cast<float> (rightPhase - std::floor (rightPhase));

    // An infinite output sample is not measured: it would pin the held level at infinity,
    // which no finite fall of 1.5 dB per block brings down again.
    if (! std::isfinite (peak))
        peak = 0.0f;
    const float level = peak > 0.0f ? std::max (20.0f * std::log10 (peak), -100.0f) : -100.0f;
    heldLevelDb = std::max (heldLevelDb - 1.5f, level);
}

float ModulationEngine::processChunk (float* left, float* right, int n, const BlockSettings& block, float peak)
{
    const int padded = paddedLength (n);
    auto& s = scratch;

    fillRamp (depthRamp, s.depth, filledDepth, n);
    fillRamp (mixRamp, s.mix, filledMix, n);
    fillRamp (feedbackRamp, s.feedback, filledFeedback, n);

    phase = lfoPhases (phase, block.phaseIncrement, s.phase, n, phaseReachesOne);

    runKernel (left, right, n, padded, block);

    float* channels[2] { left, right };
    for (int c = 0; c < 2; ++c)
    {
        toneFilter (s.wet[c], n, toneMemory[c], block.tone, block.toneCoefficient, block.trebleGain);
        if (block.bypassed)
            peak = absolutePeak (channels[c], n, peak);
        else
            peak = kernels->output (channels[c], s.wet[c], s.mix, block.mode < tremolo, block.wetCompensation,
                                    block.outputGain, peak, n);
    }

    writeIndex = (writeIndex + n) & kDelayMask;
    settleMemories();
    return peak;
}

void ModulationEngine::fillRamp (LinearRamp& ramp, float* out, FilledRamp& filled, int n)
{
    // A ramp that stands still fills its array once; later chunks find it filled.
    const bool still = ! ramp.isRamping();
    if (still && filled.value == ramp.targetValue() && filled.length >= n)
        return;
    ramp.fill (out, n);
    filled.value = ramp.targetValue();
    filled.length = still ? n : 0;
}

void ModulationEngine::runKernel (float* left, float* right, int n, int padded, const BlockSettings& block)
{
    auto& s = scratch;
    const auto& k = *kernels;
    const float* dry[2] { left, right };

    // Each channel's phase, wrapped, and its LFO value. Auto-Pan uses the phase without
    // the stereo offset for both channels.
    const float* channelPhase[2] { s.phase, s.channelPhase[1] };
    if (block.mode == autoPan)
    {
        k.waves (block.wave, s.phase, s.lfo[0], padded, block.tanh6);
    }
    else
    {
        // The left channel's phase is the LFO phase itself unless one rounded up to 1.0.
        if (phaseReachesOne)
        {
            k.wrapPhases (s.phase, 0.0f, s.channelPhase[0], padded);
            channelPhase[0] = s.channelPhase[0];
        }
        k.wrapPhases (s.phase, block.stereoOffset, s.channelPhase[1], padded);
        if (block.mode != chorus)
            for (int c = 0; c < 2; ++c)
                k.waves (block.wave, channelPhase[c], s.lfo[c], padded, block.tanh6);
    }

    switch (block.mode)
    {
        case chorus:
            for (int c = 0; c < 2; ++c)
            {
                const float* voices[3];
                for (int voice = 0; voice < 3; ++voice)
                {
                    k.wrapPhases (channelPhase[c], kernels::kChorusPhaseOffset[voice], s.voicePhase, padded);
                    k.waves (block.wave, s.voicePhase, s.voiceWave[c][voice], padded, block.tanh6);
                    voices[voice] = s.voiceWave[c][voice];
                }
                DelayChannel channel { delayLines[c], delayFeedback[c] };
                k.chorus (channel, writeIndex, dry[c], voices, s.depth, s.feedback, noFeedback (n), block.samplesPerMs, s.wet[c], n);
                delayFeedback[c] = channel.feedbackMemory;
            }
            break;

        case flanger:
            for (int c = 0; c < 2; ++c)
            {
                DelayChannel channel { delayLines[c], delayFeedback[c] };
                k.flanger (channel, writeIndex, dry[c], s.lfo[c], s.depth, s.feedback, noFeedback (n), block.samplesPerMs, s.wet[c], n);
                delayFeedback[c] = channel.feedbackMemory;
            }
            break;

        case phaser:
            for (int c = 0; c < 2; ++c)
                k.phaserCoefficients (s.lfo[c], s.depth, block.sampleRate, s.extra[c], padded);
            k.phaserChains (left, right, s.extra[0], s.extra[1], s.feedback, allpass[0], allpass[1], phaserFeedback,
                            s.wet[0], s.wet[1], n);
            writeDry (left, right, n);
            break;

        case tremolo:
            for (int c = 0; c < 2; ++c)
                k.tremolo (dry[c], s.lfo[c], s.depth, s.wet[c], n);
            writeDry (left, right, n);
            break;

        case autoPan:
            k.autoPanGains (s.lfo[0], s.depth, s.extra[0], s.extra[1], padded);
            for (int c = 0; c < 2; ++c)
                k.autoPanApply (dry[c], s.extra[c], s.wet[c], n);
            writeDry (left, right, n);
            break;

        default:
            for (int c = 0; c < 2; ++c)
            {
                DelayChannel channel { delayLines[c], 0.0f };
                k.vibrato (channel, writeIndex, dry[c], s.lfo[c], s.depth, block.twoPiVibratoRate, block.sampleRate,
                           block.samplesPerMs, s.wet[c], n);
            }
            break;
    }
}

bool ModulationEngine::noFeedback (int n) const
{
    return filledFeedback.length >= n && filledFeedback.value == 0.0f;
}

void ModulationEngine::writeDry (const float* left, const float* right, int n)
{
    const float* dry[2] { left, right };
    for (int c = 0; c < 2; ++c)
    {
        float* line = delayLines[c];
        const int first = std::min (n, kDelayLength - writeIndex);
        std::memcpy (line + writeIndex, dry[c], static_cast<size_t> (first) * sizeof (float));
        std::memcpy (line, dry[c] + first, static_cast<size_t> (n - first) * sizeof (float));
        for (int i = 0; i < kernels::kDelayGuard; ++i)
            line[kDelayLength + i] = line[i];
    }
}
} // namespace tessdsp
