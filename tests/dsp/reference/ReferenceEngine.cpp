/*
 * Computes the modulation effects one sample at a time in scalar code, as expected values for the
 * engine's output. prepare sets the sample rate and clears the audio state, so it comes before the
 * first block. process turns the settings into block constants, then for each sample steps the
 * ramps, gets each channel's wet sample from processSample, and applies tone, mix and output gain.
 * Both channels share one write index and one phase. The order of the float operations is part of
 * the result, since regrouping them changes the rounding.
 */
#include "ReferenceEngine.h"

#include "dsp/FloatMode.h"
#include "dsp/Tempo.h"
#include "dsp/Waves.h"
#include "EngineMaths.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace reference
{
namespace
{
int nearestInt (float value) { return static_cast<int> (std::nearbyint (value)); }

constexpr float kPiOverFour = 0.7853982f;
constexpr float kPi = 3.1415927f;
constexpr float kSqrtTwo = 1.4142135f;
constexpr float kChorusBaseMs[3] { 12.0f, 15.3f, 18.6f };
constexpr float kChorusPhaseOffset[3] { 0.0f, 0.33333334f, 0.6666667f };
constexpr float kTwoPi = 6.2831855f;

float wrap (float x) { return x - std::floor (x); }

template <typename Maths>
float waveShape (int wave, float x, float tanh6)
{
    switch (wave)
    {
        case triangle:
            return x < 0.5f ? 4.0f * x - 1.0f : 3.0f - 4.0f * x;
        case square:
            return Maths::tanh (6.0f * Maths::sin (kTwoPi * x)) / tanh6;
        case ramp:
        {
            const float value = 2.0f * x - 1.0f;
            // The last 3 % of the cycle fades the rising line into -1, where the next cycle
            // starts, so the wrap has no jump. At x = 0.99, s is 2/3 and the result is 0.98 / 3 -
            // 2/3, about -0.34.
            if (x > 0.97f)
            {
                const float s = (x - 0.97f) / 0.03f;
                return value * (1.0f - s) - s;
            }
            return value;
        }
        default:
            return Maths::sin (kTwoPi * x);
    }
}
} // namespace

// The last mode, the host tempo and the held level are not reset here.
template <typename Maths>
void ReferenceEngine<Maths>::prepare (double sampleRate, const RawParameters& raw)
{
    storedSampleRate = sampleRate;
    phase = 0.0;
    std::memset (delayLine, 0, sizeof (delayLine));
    writeIndex = 0;
    clearKernelMemories();
    toneMemory[0] = toneMemory[1] = 0.0f;

    depthRamp.reset (sampleRate);
    mixRamp.reset (sampleRate);
    feedbackRamp.reset (sampleRate);
    depthRamp.jumpTo (raw[params::depth] * 0.01f);
    mixRamp.jumpTo (raw[params::mix] * 0.01f);
    feedbackRamp.jumpTo (raw[params::feedback] * 0.01f);
}

// Also runs on a mode change. The delay line is left alone: every mode writes its input there, so
// a delay mode entered mid-stream has recent sound to read.
template <typename Maths>
void ReferenceEngine<Maths>::clearKernelMemories()
{
    delayFeedback[0] = delayFeedback[1] = 0.0f;
    std::memset (allpass, 0, sizeof (allpass));
    phaserFeedback[0] = phaserFeedback[1] = 0.0f;
}

template <typename Maths>
float ReferenceEngine<Maths>::readDelay (int channel, float delaySamples) const
{
    // Limited so that all four taps stay inside the line.
    const float delay = std::clamp (delaySamples, 1.0f, 8188.0f);
    // Positions before slot 0 wrap through the mask: writeIndex 0 and a delay of 2.25 give i = -3
    // and t = 0.75, so y0 is slot 8189 and y1 slot 8190. With a delay between 1 and 2 samples, y2
    // is the slot at writeIndex, so the caller must write it before reading.
    const float position = static_cast<float> (writeIndex) - delay;
    const float base = std::floor (position);
    const int i = static_cast<int> (base);
    const float t = position - base;

    const float* line = delayLine[channel];
    const float ym1 = line[(i - 1) & kDelayMask];
    const float y0 = line[i & kDelayMask];
    const float y1 = line[(i + 1) & kDelayMask];
    const float y2 = line[(i + 2) & kDelayMask];

    // Four-point Catmull-Rom interpolation.
    const float c1 = 0.5f * (y1 - ym1);
    const float c2 = ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2;
    const float c3 = 0.5f * (y2 - ym1) + 1.5f * (y0 - y1);
    return ((c3 * t + c2) * t + c1) * t + y0;
}

// Turns one input sample of channel c into its wet sample. p includes the channel's stereo offset,
// p0 does not, and q is the wave at p. Feedback uses the output of the previous sample.
template <typename Maths>
float ReferenceEngine<Maths>::processSample (int mode, int c, float x, float q, float p, float p0, float d, float f,
                                       const BlockConstants& k)
{
    float* line = delayLine[c];

    switch (mode)
    {
        case chorus:
        {
            line[writeIndex] = x + delayFeedback[c] * (0.35f * f);
            float sum = 0.0f;
            for (int voice = 0; voice < 3; ++voice)
            {
                const float v = waveShape<Maths> (k.wave, wrap (p + kChorusPhaseOffset[voice]), k.tanh6);
                // v runs from -1 to 1, so at d = 1 the first voice sweeps from 12 to 19 ms.
                const float delayMs = (v + 1.0f) * 3.5f * d + kChorusBaseMs[voice];
                sum += readDelay (c, delayMs * k.samplesPerMs);
            }
            const float w = sum * 0.45f;
            delayFeedback[c] = w;
            return w;
        }

        case flanger:
        {
            line[writeIndex] = x + delayFeedback[c] * (0.92f * f);
            const float delayMs = (q + 1.0f) * 3.75f * d + 0.25f;
            const float w = readDelay (c, delayMs * k.samplesPerMs);
            delayFeedback[c] = w;
            return w;
        }

        case phaser:
        {
            const float octaves = (0.5f * q + 0.5f) * (3.8f * d + 1.0f);
            float corner = 150.0f * Maths::exp2 (octaves);
            // The tangent grows without limit as the corner nears half the sample rate. At 8 kHz
            // the cap is 3600 Hz, while full depth can ask for 150 * 2^4.8, about 4180 Hz.
            corner = std::min (corner, 0.45f * k.sampleRateFloat);
            const float tangent = Maths::tan (kPi * corner / k.sampleRateFloat);
            const float a = (tangent - 1.0f) / (tangent + 1.0f);

            float u = x + phaserFeedback[c] * (0.9f * f);
            for (float& s : allpass[c])
            {
                const float y = a * u + s;
                // Uses the stage's own input, so it must come before u is replaced by the input of
                // the next stage.
                s = u - a * y;
                u = y;
            }
            phaserFeedback[c] = u;
            line[writeIndex] = x;
            return u;
        }

        case tremolo:
            line[writeIndex] = x;
            // The gain is 1 at q = 1 and falls to 1 - d at q = -1.
            return x * (1.0f - 0.5f * d * (1.0f - q));

        case autoPan:
        {
            line[writeIndex] = x;
            // Both channels use p0, so their gains come from one angle and their squares add up to
            // 2. The centre, v = 0, gives a gain of 1 on each side.
            const float v = waveShape<Maths> (k.wave, p0, k.tanh6) * d;
            const float angle = v < -1.0f ? 0.0f : (std::min (v, 1.0f) + 1.0f) * kPiOverFour;
            float sine, cosine;
            Maths::sinCos (angle, sine, cosine);
            return c == 0 ? x * kSqrtTwo * cosine : x * kSqrtTwo * sine;
        }

        default:
        {
            line[writeIndex] = x;
            const float rate = static_cast<float> (lfoRateHz (k.synced, k.rateHz, k.note, lastHostBpm));
            const float safeRate = std::max (rate, 0.05f);
            // Half of 0.0285 d of pitch deviation at any rate, at most 12 ms of sweep.
            float amplitude = (0.0285f * d) / (kTwoPi * safeRate) * k.sampleRateFloat * 0.5f;
            // At d = 1, 1 Hz and 48 kHz the amplitude is about 109 samples, so the delay moves
            // between 48 and about 266 samples.
            amplitude = std::min (amplitude, 12.0f * k.samplesPerMs);
            const float delay = (q + 1.0f) * amplitude + k.samplesPerMs;
            return readDelay (c, delay);
        }
    }
}

template <typename Maths>
void ReferenceEngine<Maths>::process (float* left, float* right, int numSamples, const RawParameters& raw,
                                const HostPosition* position)
{
    const ScopedFlushDenormals noDenormals;

    const int mode = nearestInt (raw[params::mode]);
    const int wave = nearestInt (raw[params::wave]);
    const int note = nearestInt (raw[params::note]);
    const bool synced = raw[params::sync] > 0.5f;

    if (mode != lastMode)
    {
        clearKernelMemories();
        lastMode = mode;
    }

    if (position != nullptr)
    {
        // A tempo of 1 or less, or NaN, is refused and the last accepted one stays in use, 120
        // until there is one.
        if (position->hasBpm && position->bpm > 1.0)
            lastHostBpm = static_cast<float> (position->bpm);

        if (synced && position->hasPpq && position->isPlaying)
        {
            // Lock the LFO to the song position at every block start while playing.
            const double y = position->ppq / noteBeats (note);
            // trunc rounds toward zero, so a position before the song's start leaves a negative
            // fraction: y = -0.25 becomes 0.75.
            double locked = y - std::trunc (y);
            if (locked < 0.0)
                locked += 1.0;
            phase = locked;
        }
    }

    const double rateHz = lfoRateHz (synced, raw[params::rate], note, lastHostBpm);
    const double phaseIncrement = rateHz / storedSampleRate;
    const float stereoOffset = raw[params::stereo] * 0.01f * 0.5f;

    const float sampleRateFloat = static_cast<float> (storedSampleRate);
    const float tone = raw[params::tone] * 0.01f;
    const float toneExponent = tone < 0.0f ? -kTwoPi * (1500.0f + 18000.0f * (tone + 1.0f)) : -50265.484f;
    // With tone at -1 the cutoff is 1500 Hz, which at 48 kHz gives 1 - exp (-0.196), about 0.18.
    const float toneCoefficient = 1.0f - std::exp (toneExponent / sampleRateFloat);
    const float trebleGain = 1.2f * tone;

    const bool bypassed = raw[params::bypass] > 0.5f;
    const float outDb = raw[params::out];
    const float outputGain = outDb > -100.0f ? std::pow (10.0f, outDb * 0.05f) : 0.0f;

    depthRamp.setTarget (raw[params::depth] * 0.01f);
    mixRamp.setTarget (raw[params::mix] * 0.01f);
    feedbackRamp.setTarget (raw[params::feedback] * 0.01f);

    const float wetCompensation = tessdsp::modeTraits (mode).wetCompensation;

    const BlockConstants k { storedSampleRate, sampleRateFloat, sampleRateFloat * 0.001f, wave,
                             Maths::tanh (6.0f), synced, raw[params::rate], note };

    float* channels[2] { left, right };
    float peak = 0.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        // Stepped outside the channel loop, so both channels get the same values and a ramp keeps
        // its length.
        const float d = depthRamp.next();
        const float m = mixRamp.next();
        const float f = feedbackRamp.next();

        const float p0 = static_cast<float> (phase);
        float wet[2];
        for (int c = 0; c < 2; ++c)
        {
            const float p = wrap (p0 + (c == 1 ? stereoOffset : 0.0f));
            const float q = waveShape<Maths> (wave, p, k.tanh6);
            float w = processSample (mode, c, channels[c][i], q, p, p0, d, f, k);

            float& z = toneMemory[c];
            if (tone < -0.01f)
            {
                z = z + (w - z) * toneCoefficient;
                w = z;
            }
            else if (tone > 0.01f)
            {
                z = z + (w - z) * toneCoefficient;
                w = w + (w - z) * trebleGain;
            }
            wet[c] = w;
        }

        // Moves on only after both channels, which must write the same slot and start from the
        // same phase.
        writeIndex = (writeIndex + 1) & kDelayMask;
        phase += phaseIncrement;
        if (phase >= 1.0)
            phase -= 1.0;

        const float dryGain = 1.0f - 0.5f * m;
        for (int c = 0; c < 2; ++c)
        {
            float& sample = channels[c][i];
            // Bypass skips only the output write: delays, ramps and phase have already advanced,
            // and the peak then measures the input.
            if (! bypassed)
            {
                if (tessdsp::modeTraits (mode).mixesDry)
                    sample = (wet[c] * m * wetCompensation + sample * dryGain) * outputGain;
                else
                    sample = wet[c] * outputGain;
            }
            peak = std::max (peak, std::abs (sample));
        }
    }

    publishedPhaseLeft = static_cast<float> (phase);
    const double rightPhase = phase + static_cast<double> (stereoOffset);
    publishedPhaseRight = static_cast<float> (rightPhase - std::floor (rightPhase));

    // log10 of 0 is minus infinity, so silence counts as -100 dB. The held level rises at once but
    // falls by at most 1.5 dB per block, whatever the block's length.
    const float level = peak > 0.0f ? std::max (20.0f * std::log10 (peak), -100.0f) : -100.0f;
    heldLevelDb = std::max (heldLevelDb - 1.5f, level);
}

// The member bodies are visible only in this source file, so any other Maths needs its own line
// here to link.
template class ReferenceEngine<LibraryMaths>;
template class ReferenceEngine<EngineMaths>;
} // namespace reference
