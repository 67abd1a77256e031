#include "EngineRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace tessdsp;

namespace
{
constexpr double kRate = 48000.0;

HostPosition playingAt (double ppq, double bpm = 120.0)
{
    HostPosition position;
    position.hasBpm = true;
    position.bpm = bpm;
    position.hasPpq = true;
    position.ppq = ppq;
    position.isPlaying = true;
    return position;
}

double gainAt (EngineRig& rig, double frequency, double sampleRate)
{
    rig.prepare (sampleRate);
    const int length = static_cast<int> (sampleRate); // one second; measure the second half
    auto left = sineWave (length, frequency, sampleRate);
    auto right = left;
    rig.process (left, right);
    double in = 0.0, out = 0.0;
    const auto reference = sineWave (length, frequency, sampleRate);
    for (int i = length / 2; i < length; ++i)
    {
        in += reference[static_cast<size_t> (i)] * reference[static_cast<size_t> (i)];
        out += left[static_cast<size_t> (i)] * left[static_cast<size_t> (i)];
    }
    return std::sqrt (out / in);
}
} // namespace

// The engine runs the widest vector code the processor has: NEON on every aarch64
// processor, AVX2 where an x86-64 processor has it and SSE2 on the others. A build that
// fell back to the scalar kernels would still pass every other test, only slower.
TEST (Engine, RunsTheProcessorsWidestInstructionSet)
{
   #if defined(__aarch64__)
    const std::string expected = "neon";
   #elif defined(__x86_64__)
    const std::string expected = __builtin_cpu_supports ("avx2") ? "avx2" : "sse2";
   #else
    const std::string expected = "scalar";
   #endif
    EXPECT_EQ (EngineRig().engine->activeKernels().name, expected);
}

TEST (Engine, BypassPassesTheInputBitForBitInEveryMode)
{
    for (int mode = 0; mode < kModeCount; ++mode)
    {
        EngineRig rig;
        rig.set (params::bypass, 1.0f).set (params::mode, static_cast<float> (mode));
        rig.set (params::out, -12.5f).set (params::tone, -60.0f).set (params::mix, 100.0f);
        rig.set (params::feedback, 90.0f).set (params::depth, 100.0f);
        rig.prepare (kRate);

        const auto inLeft = noise (5000, 1);
        const auto inRight = noise (5000, 2);
        auto left = inLeft;
        auto right = inRight;
        rig.process (left, right, 333);
        EXPECT_EQ (left, inLeft) << "mode " << mode;
        EXPECT_EQ (right, inRight) << "mode " << mode;
    }
}

TEST (Engine, TremoloAtDepthZeroIsTheIdentity)
{
    EngineRig rig;
    rig.set (params::mode, tremolo).set (params::depth, 0.0f);
    rig.prepare (kRate);
    const auto input = noise (4096, 3);
    auto left = input;
    auto right = input;
    rig.process (left, right);
    EXPECT_EQ (left, input);
    EXPECT_EQ (right, input);
}

TEST (Engine, DepthAndMixRampLinearlyOver50Milliseconds)
{
    // Depth, seen through the tremolo gain with the LFO held at its trough: blocks of
    // one sample re-lock the phase to the song position (0.75 of a cycle) every sample.
    {
        EngineRig rig;
        rig.set (params::mode, tremolo).set (params::sync, 1.0f).set (params::note, 6.0f);
        rig.prepare (kRate);
        rig.set (params::depth, 100.0f);
        const auto trough = playingAt (0.75);
        for (int i = 0; i < 2600; ++i)
        {
            float left = 1.0f, right = 1.0f;
            rig.engine->process (&left, &right, 1, rig.raw, &trough);
            const float depth = i < 2400 ? 0.5f + 0.5f * static_cast<float> (i + 1) / 2400.0f : 1.0f;
            ASSERT_NEAR (left, 1.0f - depth, 5.0e-5f) << "sample " << i;
        }
    }

    // Mix, seen through the flanger with a constant input: wet and dry are both 1, so
    // the output is 1 + 0.35 m.
    {
        EngineRig rig;
        rig.set (params::mode, flanger);
        rig.prepare (kRate);
        std::vector<float> left (4800, 1.0f), right (4800, 1.0f);
        rig.process (left, right);
        rig.set (params::mix, 100.0f);
        std::fill (left.begin(), left.end(), 1.0f);
        std::fill (right.begin(), right.end(), 1.0f);
        rig.process (left, right, 700);
        for (int i = 0; i < 4800; ++i)
        {
            const float mix = i < 2400 ? 0.5f + 0.5f * static_cast<float> (i + 1) / 2400.0f : 1.0f;
            ASSERT_NEAR (left[static_cast<size_t> (i)], 1.0f + 0.35f * mix, 5.0e-5f) << "sample " << i;
        }
    }
}

TEST (Engine, SyncedLfoLocksToTheSongPositionAtBlockStart)
{
    struct Case
    {
        double ppq;
        float note;
        float expectedPhase;
    };
    const Case cases[] {
        { 3.3, 6.0f, 0.3f },   // 1/4: one cycle per beat
        { -0.25, 6.0f, 0.75f }, // before the song start
        { 5.0, 2.0f, 0.25f },  // 1/1: four beats per cycle
        { 7.0, 4.0f, 0.25f },  // 1/2T: 4/3 beats per cycle
    };
    for (const auto& c : cases)
    {
        EngineRig rig;
        rig.set (params::sync, 1.0f).set (params::note, c.note).set (params::stereo, 100.0f);
        rig.prepare (kRate);
        const auto position = playingAt (c.ppq);
        std::vector<float> none;
        rig.process (none, none, 512, &position);
        EXPECT_NEAR (rig.engine->lfoPhaseLeft(), c.expectedPhase, 1.0e-6f) << c.ppq;
        EXPECT_NEAR (rig.engine->lfoPhaseRight(), std::fmod (c.expectedPhase + 0.5f, 1.0f), 1.0e-6f);
    }

    // Within a block the phase runs on at the synced rate (2 Hz at 1/4 and 120 BPM).
    EngineRig rig;
    rig.set (params::sync, 1.0f);
    rig.prepare (kRate);
    const auto position = playingAt (3.3);
    std::vector<float> left (480), right (480);
    rig.process (left, right, 480, &position);
    EXPECT_NEAR (rig.engine->lfoPhaseLeft(), 0.32f, 1.0e-6f);

    // A stopped transport leaves the LFO running freely.
    auto stopped = playingAt (0.0);
    stopped.isPlaying = false;
    rig.process (left, right, 480, &stopped);
    EXPECT_NEAR (rig.engine->lfoPhaseLeft(), 0.34f, 1.0e-6f);
}

TEST (Engine, HostTempoIsRememberedAndClampedForTheRate)
{
    struct Case
    {
        bool reportTempo;
        double bpm;
        double expectedHz; // at 1/4
        float publishedBpm;
    };
    const Case cases[] {
        { false, 0.0, 2.0, 120.0f },         // no tempo yet: 120 BPM
        { true, 10.0, 1.0 / 3.0, 10.0f },    // counts as 20 BPM
        { true, 600.0, 400.0 / 60.0, 600.0f }, // counts as 400 BPM
        { true, 0.5, 2.0, 120.0f },          // 1 BPM or less is ignored
    };
    for (const auto& c : cases)
    {
        EngineRig rig;
        rig.set (params::sync, 1.0f);
        rig.prepare (kRate);
        HostPosition position;
        position.hasBpm = c.reportTempo;
        position.bpm = c.bpm;
        std::vector<float> left (4800), right (4800);
        rig.process (left, right, 4800, &position);
        EXPECT_NEAR (rig.engine->lfoPhaseLeft(), c.expectedHz * 0.1, 1.0e-6) << c.bpm;
        EXPECT_EQ (rig.engine->hostBpm(), c.publishedBpm);

        // Without a tempo in later blocks the last one is kept.
        HostPosition silent;
        rig.process (left, right, 4800, &silent);
        EXPECT_EQ (rig.engine->hostBpm(), c.publishedBpm);
    }
}

TEST (Engine, ToneFiltersOnlyOutsideOnePercent)
{
    const auto input = noise (6000, 4);
    auto render = [&] (float tone)
    {
        EngineRig rig;
        rig.set (params::mode, chorus).set (params::tone, tone);
        rig.prepare (kRate);
        auto left = input, right = input;
        rig.process (left, right);
        return left;
    };
    const auto flat = render (0.0f);
    EXPECT_EQ (render (-1.0f), flat);
    EXPECT_EQ (render (1.0f), flat);
    EXPECT_NE (render (-2.0f), flat);
    EXPECT_NE (render (2.0f), flat);

    // Through the tremolo at depth 0 the wet signal is the input: measure the filter.
    EngineRig dark;
    dark.set (params::mode, tremolo).set (params::depth, 0.0f).set (params::tone, -100.0f);
    EXPECT_NEAR (gainAt (dark, 200.0, kRate), 1.0, 0.02);
    EXPECT_NEAR (gainAt (dark, 1500.0, kRate), std::sqrt (0.5), 0.03);
    EXPECT_LT (gainAt (dark, 12000.0, kRate), 0.16);

    EngineRig bright;
    bright.set (params::mode, tremolo).set (params::depth, 0.0f).set (params::tone, 100.0f);
    EXPECT_NEAR (gainAt (bright, 100.0, 96000.0), 1.0, 0.01);
    // The one-pole split reaches 2.2 - 1.2 |lowpass|: about 1.89 near 96 kHz's Nyquist.
    EXPECT_GT (gainAt (bright, 40000.0, 96000.0), 1.85);
}

TEST (Engine, HeldLevelFallsByOneAndAHalfDecibelsPerBlock)
{
    EngineRig rig;
    rig.set (params::mode, tremolo).set (params::depth, 0.0f);
    rig.prepare (kRate);
    std::vector<float> left (256, 1.0f), right (256, 1.0f);
    rig.process (left, right, 256);
    EXPECT_FLOAT_EQ (rig.engine->outputLevelDb(), 0.0f);

    std::vector<float> silentLeft (256, 0.0f), silentRight (256, 0.0f);
    float expected = 0.0f;
    for (int block = 0; block < 80; ++block)
    {
        rig.process (silentLeft, silentRight, 256);
        expected = std::max (expected - 1.5f, -100.0f);
        EXPECT_FLOAT_EQ (rig.engine->outputLevelDb(), expected);
    }
    EXPECT_EQ (rig.engine->outputLevelDb(), -100.0f);
}

TEST (Engine, OutputDoesNotDependOnHowTheHostSplitsBlocks)
{
    // Every mode, with ramps running across block boundaries and zero-length blocks in
    // between: the audio must be identical for every split.
    for (int mode = 0; mode < kModeCount; ++mode)
    {
        const auto inLeft = noise (9000, 5), inRight = noise (9000, 6);
        std::vector<float> reference;
        for (int blockSize : { 9000, 1, 17, 512, 4096 })
        {
            EngineRig rig;
            rig.set (params::mode, static_cast<float> (mode)).set (params::feedback, 60.0f);
            rig.set (params::tone, -30.0f).set (params::wave, 2.0f).set (params::rate, 3.0f);
            rig.prepare (kRate);
            rig.set (params::depth, 90.0f).set (params::mix, 80.0f); // ramps start now
            auto left = inLeft, right = inRight;
            for (int start = 0; start < 9000; start += blockSize)
            {
                const int n = std::min (blockSize, 9000 - start);
                rig.engine->process (left.data() + start, right.data() + start, n, rig.raw, nullptr);
                rig.engine->process (left.data() + start, right.data() + start, 0, rig.raw, nullptr);
            }
            left.insert (left.end(), right.begin(), right.end());
            if (reference.empty())
                reference = left;
            else
                EXPECT_EQ (left, reference) << "mode " << mode << ", blocks of " << blockSize;
        }
    }
}

TEST (Engine, ZeroLengthBlockOnlyLowersTheHeldLevel)
{
    EngineRig rig;
    rig.prepare (kRate);
    std::vector<float> left (512, 0.25f), right (512, 0.25f);
    rig.process (left, right);
    const float level = rig.engine->outputLevelDb();
    const float phase = rig.engine->lfoPhaseLeft();
    std::vector<float> none;
    rig.process (none, none);
    EXPECT_FLOAT_EQ (rig.engine->outputLevelDb(), level - 1.5f);
    EXPECT_EQ (rig.engine->lfoPhaseLeft(), phase);
}

TEST (Engine, ProcessingBeforePrepareRunsAt48kHzWithoutRamps)
{
    EngineRig rig;
    rig.set (params::mode, tremolo).set (params::sync, 1.0f).set (params::depth, 100.0f);
    const auto trough = playingAt (0.75);
    float left = 1.0f, right = 1.0f;
    rig.engine->process (&left, &right, 1, rig.raw, &trough);
    EXPECT_NEAR (left, 0.0f, 1.0e-6f); // depth is already 100 %: the ramp jumped

    EngineRig free;
    std::vector<float> l (480), r (480);
    free.process (l, r, 480);
    EXPECT_NEAR (free.engine->lfoPhaseLeft(), 0.8f * 480.0f / 48000.0f, 1.0e-7f);
}
