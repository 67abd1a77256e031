// Facts about the mode kernels that can be checked by hand.

#include "EngineRig.h"

#include "dsp/SimdScalar.h"

#include "dsp/Formulas.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tessdsp;
using simd::Float1;

namespace
{
constexpr double kRate = 48000.0;

// Runs an impulse at sample 100 through the given settings (mix 100 %, so the output is
// 0.85 x wet + 0.5 x dry in the first three modes) and returns the left channel.
std::vector<float> impulseResponse (EngineRig& rig, int length = 2000)
{
    rig.prepare (kRate);
    std::vector<float> left (static_cast<size_t> (length), 0.0f), right (static_cast<size_t> (length), 0.0f);
    left[100] = right[100] = 1.0f;
    rig.process (left, right, 128);
    return left;
}

HostPosition lockedAt (double ppq)
{
    HostPosition position;
    position.hasPpq = true;
    position.ppq = ppq;
    position.isPlaying = true;
    return position;
}

// One sample through the engine with the LFO held at a phase (1/4 note, synced, playing).
std::pair<float, float> atPhase (EngineRig& rig, double phase, float left, float right)
{
    const auto position = lockedAt (phase);
    rig.engine->process (&left, &right, 1, rig.raw, &position);
    return { left, right };
}
} // namespace

TEST (Kernels, CatmullRomIsExactOnSamplesAndReproducesQuadratics)
{
    auto interpolate = [] (float ym1, float y0, float y1, float y2, float t)
    { return formulas::catmullRom (Float1 (ym1), Float1 (y0), Float1 (y1), Float1 (y2), Float1 (t)).v; };

    // On the samples themselves the cubic returns them.
    EXPECT_EQ (interpolate (0.3f, -0.7f, 0.2f, 0.9f, 0.0f), -0.7f);
    EXPECT_NEAR (interpolate (0.3f, -0.7f, 0.2f, 0.9f, 1.0f), 0.2f, 1.0e-7f);

    // Between samples of a quadratic it is exact: 0.01 (x - 3)^2 around x = 0..3.
    auto q = [] (float x) { return 0.01f * (x - 3.0f) * (x - 3.0f); };
    for (float t : { 0.25f, 0.5f, 0.75f })
        EXPECT_NEAR (interpolate (q (-1.0f), q (0.0f), q (1.0f), q (2.0f), t), q (t), 1.0e-7f) << t;

    // Delays are limited to 1 .. 8188 samples, which keeps every tap inside the line.
    EXPECT_EQ (formulas::clampDelay (Float1 (0.3f)).v, 1.0f);
    EXPECT_EQ (formulas::clampDelay (Float1 (-5.0f)).v, 1.0f);
    EXPECT_EQ (formulas::clampDelay (Float1 (9000.0f)).v, 8188.0f);
}

TEST (Kernels, FlangerAndChorusAtDepthZeroAreFixedDelays)
{
    EngineRig flanger;
    flanger.set (params::mode, tessdsp::flanger).set (params::depth, 0.0f).set (params::mix, 100.0f);
    const auto response = impulseResponse (flanger);
    // 0.25 ms at 48 kHz is exactly 12 samples.
    for (size_t i = 0; i < response.size(); ++i)
    {
        const float expected = i == 100 ? 0.5f : i == 112 ? 0.85f : 0.0f;
        ASSERT_EQ (response[i], expected) << "sample " << i;
    }

    // Chorus: 0.45 x (the input 12, 15.3 and 18.6 ms later). Each fractional tap spreads
    // over four samples whose weights sum to one.
    EngineRig chorus;
    chorus.set (params::mode, tessdsp::chorus).set (params::depth, 0.0f).set (params::mix, 100.0f);
    const auto taps = impulseResponse (chorus);
    for (double delayMs : { 12.0, 15.3, 18.6 })
    {
        const double centre = 100.0 + delayMs * 48.0;
        double sum = 0.0;
        for (int i = static_cast<int> (centre) - 2; i <= static_cast<int> (centre) + 3; ++i)
            sum += taps[static_cast<size_t> (i)];
        EXPECT_NEAR (sum, 0.85 * 0.45, 1.0e-6) << delayMs << " ms";
    }
    // Nothing anywhere else.
    for (size_t i = 0; i < taps.size(); ++i)
    {
        const double t = static_cast<double> (i) - 100.0;
        const bool nearTap = i == 100 || std::abs (t - 576.0) < 4 || std::abs (t - 734.4) < 4 || std::abs (t - 892.8) < 4;
        if (! nearTap)
        {
            ASSERT_EQ (taps[i], 0.0f) << "sample " << i;
        }
    }
}

TEST (Kernels, FeedbackSignShapesTheEchoes)
{
    // Flanger at depth 0: the line holds x + g x (previous wet), so echoes of an impulse
    // arrive every 13 samples with gains 1, g, g^2 for g = 0.92 x feedback.
    for (float feedback : { 90.0f, -90.0f })
    {
        EngineRig rig;
        rig.set (params::mode, flanger).set (params::depth, 0.0f).set (params::mix, 100.0f).set (params::feedback, feedback);
        const auto response = impulseResponse (rig);
        const float g = 0.92f * feedback * 0.01f;
        EXPECT_FLOAT_EQ (response[112], 0.85f);
        EXPECT_FLOAT_EQ (response[125], 0.85f * g);
        EXPECT_FLOAT_EQ (response[138], 0.85f * g * g);
        EXPECT_EQ (response[126], 0.0f);
    }
}

TEST (Kernels, TremoloAndAutoPanGains)
{
    struct Case
    {
        int mode;
        float wave;
        double phase;
        float left;  // output for an input of 1 on both channels
        float right;
    };
    const Case cases[] {
        { tremolo, 2.0f, 0.25, 1.0f, 1.0f }, // square at its top: gain 1
        { tremolo, 2.0f, 0.75, 0.0f, 0.0f }, // square at its bottom: gain 1 - d = 0
        { tremolo, 0.0f, 0.0, 0.5f, 0.5f },  // sine at zero: 1 - 0.5 d
        { autoPan, 0.0f, 0.25, 0.0f, 1.4142135f }, // LFO at +1: hard right
        { autoPan, 0.0f, 0.75, 1.4142135f, 0.0f }, // LFO at -1: hard left
        { autoPan, 0.0f, 0.0, 1.0f, 1.0f },        // centre: both gains 1
    };
    for (const auto& c : cases)
    {
        EngineRig rig;
        rig.set (params::mode, static_cast<float> (c.mode)).set (params::wave, c.wave).set (params::depth, 100.0f);
        rig.set (params::sync, 1.0f).set (params::stereo, 0.0f);
        rig.prepare (kRate);
        const auto [left, right] = atPhase (rig, c.phase, 1.0f, 1.0f);
        EXPECT_NEAR (left, c.left, 1.0e-6f) << "mode " << c.mode << " at " << c.phase;
        EXPECT_NEAR (right, c.right, 1.0e-6f) << "mode " << c.mode << " at " << c.phase;
    }

    // Auto-Pan ignores the stereo offset: both channels pan by the same LFO value.
    EngineRig rig;
    rig.set (params::mode, autoPan).set (params::depth, 100.0f).set (params::sync, 1.0f);
    rig.set (params::stereo, 100.0f);
    rig.prepare (kRate);
    const auto [left, right] = atPhase (rig, 0.25, 1.0f, 1.0f);
    EXPECT_NEAR (left, 0.0f, 1.0e-6f);
    EXPECT_NEAR (right, 1.4142135f, 1.0e-6f);
}

TEST (Kernels, PhaserCornerAndVibratoSweepLimits)
{
    auto corner = [] (float q, float depth, float sampleRate)
    { return formulas::phaserCorner (Float1 (q), Float1 (depth), Float1 (sampleRate)).v; };

    // The corner spans 150 Hz up by 3.8 d + 1 octaves and stops at 0.45 of the rate.
    EXPECT_EQ (corner (-1.0f, 1.0f, 48000.0f), 150.0f);
    EXPECT_FLOAT_EQ (corner (1.0f, 0.0f, 48000.0f), 300.0f);
    EXPECT_NEAR (corner (1.0f, 1.0f, 48000.0f), 4178.8f, 0.5f);
    EXPECT_EQ (corner (1.0f, 1.0f, 8000.0f), 3600.0f);
    const float a = formulas::phaserCoefficient (Float1 (3600.0f), Float1 (8000.0f)).v;
    EXPECT_TRUE (std::isfinite (a));
    EXPECT_NEAR (a, (std::tan (0.45 * M_PI) - 1.0) / (std::tan (0.45 * M_PI) + 1.0), 1.0e-5);

    // Vibrato: below 0.05 Hz the rate counts as 0.05 Hz, and the sweep stops at 12 ms.
    auto amplitude = [] (float depth, float rateHz)
    {
        return formulas::VibratoDelays::amplitude (Float1 (depth), Float1 (formulas::VibratoDelays::twoPiRate (rateHz)),
                                                   Float1 (48000.0f), Float1 (48.0f)).v;
    };
    EXPECT_EQ (amplitude (1.0f, 0.02f), 12.0f * 48.0f);
    // At 5 Hz the sweep gives a peak pitch deviation of 0.0285 / 2 (about 24.5 cents).
    const double peakSlope = amplitude (1.0f, 5.0f) * 2.0 * M_PI * 5.0 / 48000.0;
    EXPECT_NEAR (peakSlope, 0.0285 / 2.0, 1.0e-6);
}

TEST (Kernels, ModeChangeKeepsTheDelayLinesAndClearsTheMemories)
{
    // The flanger finds the input written while the tremolo ran.
    EngineRig rig;
    rig.set (params::mode, tremolo).set (params::depth, 0.0f).set (params::mix, 100.0f);
    rig.prepare (kRate);
    auto left = noise (500, 31), right = noise (500, 32);
    const auto input = left;
    rig.process (left, right, 500);
    rig.set (params::mode, flanger);
    float l = 0.0f, r = 0.0f;
    rig.engine->process (&l, &r, 1, rig.raw, nullptr);
    EXPECT_EQ (l, 0.85f * input[500 - 12]);

    // A phaser left ringing, a block of another mode, then silence: the all-pass and
    // feedback memories were cleared, so the phaser comes back silent.
    auto ringOut = [] (bool switchAway)
    {
        EngineRig phaser;
        phaser.set (params::mode, tessdsp::phaser).set (params::feedback, 90.0f).set (params::depth, 100.0f);
        phaser.prepare (kRate);
        auto a = noise (2000, 33), b = noise (2000, 34);
        phaser.process (a, b, 500);
        if (switchAway)
        {
            phaser.set (params::mode, chorus);
            std::vector<float> none;
            phaser.process (none, none);
            phaser.set (params::mode, tessdsp::phaser);
        }
        std::vector<float> silentLeft (512, 0.0f), silentRight (512, 0.0f);
        phaser.process (silentLeft, silentRight, 512);
        float peak = 0.0f;
        for (float v : silentLeft)
            peak = std::max (peak, std::abs (v));
        return peak;
    };
    EXPECT_EQ (ringOut (true), 0.0f);
    EXPECT_GT (ringOut (false), 1.0e-3f);
}
