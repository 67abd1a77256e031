/*
 * Checks the LFO's wave shapes, its phase wrapping and the conversion from tempo and note length
 * to a rate, against values worked out by hand. The functions under test are called directly, with
 * no engine, so the tests need no set-up or order. The caller hands waveShape the value of tanh
 * (6), which is why it is computed once for the whole file.
 */
#include "dsp/Tempo.h"
#include "dsp/Waves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace tessdsp;

namespace
{
const float tanh6 = std::tanh (6.0f);
}

TEST (Waves, ShapesAtKeyPhases)
{
    struct Case
    {
        int wave;
        float phase;
        float expected;
    };
    // The ramp falls back within its last 3 %: at 0.985 it is halfway, so 0.97 * 0.5 - 0.5 =
    // -0.015.
    const Case cases[] {
        { sine, 0.0f, 0.0f },       { sine, 0.25f, 1.0f },       { sine, 0.75f, -1.0f },
        { triangle, 0.0f, -1.0f },  { triangle, 0.25f, 0.0f },   { triangle, 0.5f, 1.0f },
        { triangle, 0.75f, 0.0f },  { square, 0.25f, 1.0f },     { square, 0.75f, -1.0f },
        { square, 0.0f, 0.0f },     { ramp, 0.0f, -1.0f },       { ramp, 0.5f, 0.0f },
        { ramp, 0.97f, 0.94f },     { ramp, 0.985f, -0.015f },
        { 7, 0.25f, 1.0f }, // an unlisted index is a sine
    };
    for (const auto& c : cases)
        EXPECT_NEAR (waveShape (c.wave, c.phase, tanh6), c.expected, 2.0e-4f)
            << "wave " << c.wave << " at " << c.phase;
}

// The fixed seed repeats the same phases in every run, so a failure can be reproduced.
TEST (Waves, EveryShapeStaysWithinUnitRange)
{
    std::mt19937 random (1234);
    std::uniform_real_distribution<float> phase (0.0f, 1.0f);
    for (int wave = 0; wave < 4; ++wave)
        for (int i = 0; i < 5000; ++i)
        {
            const float value = waveShape (wave, phase (random), tanh6);
            EXPECT_LE (std::abs (value), 1.0f + 1.0e-6f);
        }
}

TEST (Waves, PhaseWrapsIntoUnitInterval)
{
    EXPECT_FLOAT_EQ (wrapPhase (1.25f), 0.25f);
    EXPECT_FLOAT_EQ (wrapPhase (-0.25f), 0.75f);
    EXPECT_EQ (wrapPhase (0.0f), 0.0f);
}

TEST (Tempo, NoteDivisionsAndRates)
{
    EXPECT_EQ (noteBeats (-1), 16.0);
    EXPECT_EQ (noteBeats (0), 16.0);
    EXPECT_EQ (noteBeats (4), 4.0 / 3.0);
    EXPECT_EQ (noteBeats (6), 1.0);
    EXPECT_EQ (noteBeats (7), 2.0 / 3.0);
    EXPECT_EQ (noteBeats (12), 0.125);
    EXPECT_EQ (noteBeats (20), 0.125);

    struct Case
    {
        float bpm;
        int note;
        double expectedHz;
    };
    // The rate is bpm / 60 / beats: 90 BPM with a third of a beat gives 1.5 * 3 = 4.5 Hz.
    const Case cases[] {
        { 120.0f, 6, 2.0 },           // 1/4 at 120 BPM
        { 10.0f, 6, 1.0 / 3.0 },      // below 20 BPM counts as 20
        { 600.0f, 6, 400.0 / 60.0 },  // above 400 BPM counts as 400
        { 120.0f, 0, 2.0 / 16.0 },    // 4/1
        { 90.0f, 10, 1.5 * 3.0 },     // 1/8T
    };
    for (const auto& c : cases)
        EXPECT_NEAR (lfoRateHz (true, 0.8f, c.note, c.bpm), c.expectedHz, 1.0e-12) << c.bpm << " BPM";

    // Without sync the tempo is ignored. The exact comparison needs the widened float, as 0.8f is
    // not the double 0.8.
    EXPECT_EQ (lfoRateHz (false, 0.8f, 6, 120.0f), static_cast<double> (0.8f));
}
