// NaN and infinity in the input must not poison the engine for good.

#include "EngineRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tessdsp;

// Runs noise through the engine and checks how it copes with extreme values: a burst of NaN or
// infinity, the same values under bypass, and a long decay into silence. The recovery test renders
// each combination twice, with and without the burst, and compares the loudness of the two tails.
// Each run builds its own rig, sets the parameters, then prepares and processes in place, so no
// state passes between cases.
TEST (NonFinite, EveryModeSoundsAgainWithinOneDelayLineAfterTheInputIsFinite)
{
    const float poisons[] { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity() };
    // The level of the last 4000 frames, which start well after the poison has left the
    // delay lines.
    auto tailLevel = [] (const std::vector<float>& signal)
    {
        double sum = 0.0;
        // Needs at least 4000 samples, or the unsigned subtraction wraps. With 24000 it covers
        // 20000 to 23999.
        for (size_t i = signal.size() - 4000; i < signal.size(); ++i)
            sum += static_cast<double> (signal[i]) * signal[i];
        return std::sqrt (sum / 4000.0);
    };
    // Each mode gets 3 x 3 x 3 x 2 = 54 combinations, with two renders apiece.
    for (int mode = 0; mode < kModeCount; ++mode)
        for (float feedback : { -90.0f, 0.0f, 90.0f })
            for (float tone : { -100.0f, 0.0f, 100.0f })
                for (float poison : poisons)
                    for (int blockSize : { 64, 8192 })
                    {
                        // Both calls use the same seeds and settings, so the two renders differ in
                        // input only at frames 2000 to 2009.
                        auto render = [&] (bool poisoned)
                        {
                            EngineRig rig;
                            rig.set (params::mode, static_cast<float> (mode)).set (params::feedback, feedback);
                            rig.set (params::tone, tone).set (params::depth, 100.0f);
                            rig.prepare (48000.0);
                            // Signal, a short burst of the poison, then 20000 frames of signal.
                            auto left = noise (24000, 61), right = noise (24000, 62);
                            if (poisoned)
                                for (size_t i = 2000; i < 2010; ++i)
                                    left[i] = right[i] = poison;
                            rig.process (left, right, blockSize);
                            // An EXPECT, because a fatal assertion cannot be used in a function
                            // that returns a value.
                            EXPECT_TRUE (std::isfinite (rig.engine->outputLevelDb()));
                            return std::make_pair (left, right);
                        };
                        const auto [left, right] = render (true);
                        const auto [cleanLeft, cleanRight] = render (false);

                        // Stays 0 when all output is finite, which passes the limit below.
                        size_t lastBad = 0;
                        for (size_t i = 0; i < left.size(); ++i)
                            if (! std::isfinite (left[i]) || ! std::isfinite (right[i]))
                                lastBad = i;
                        const auto what = ::testing::Message() << "mode " << mode << ", feedback " << feedback << ", tone "
                                                               << tone << ", poison " << poison << ", blocks of " << blockSize;
                        // Frame 2010 is the first finite input after the burst, and 8192 more
                        // frames let the delay line refill, so the last bad sample must come
                        // before 10202.
                        ASSERT_LT (lastBad, 2010u + 8192u) << what;

                        // Not merely finite: as loud as the run that never saw the poison
                        // (the feedback paths restart from silence, so not identical).
                        for (const auto& [got, clean] : { std::make_pair (&left, &cleanLeft), std::make_pair (&right, &cleanRight) })
                        {
                            const double expected = tailLevel (*clean);
                            // Guards the comparison below: two silent tails would otherwise match
                            // and prove nothing.
                            ASSERT_GT (expected, 0.005) << what;
                            // The tolerance is relative: a clean level of 0.1 accepts 0.095 to
                            // 0.105.
                            EXPECT_NEAR (tailLevel (*got), expected, 0.05 * expected) << what;
                        }
                    }
}

TEST (NonFinite, BypassPassesEvenNonFiniteInputUnchanged)
{
    EngineRig rig;
    // Flanger with strong feedback would alter the signal clearly if bypass let any processing
    // through.
    rig.set (params::bypass, 1.0f).set (params::mode, flanger).set (params::feedback, 90.0f);
    rig.prepare (48000.0);
    auto left = noise (1000, 63), right = noise (1000, 64);
    left[10] = std::numeric_limits<float>::quiet_NaN();
    right[20] = std::numeric_limits<float>::infinity();
    // Processing overwrites its buffers, so copies go in and the originals remain for the
    // comparison.
    auto outLeft = left, outRight = right;
    rig.process (outLeft, outRight);
    EXPECT_TRUE (std::isnan (outLeft[10]));
    EXPECT_EQ (outRight[20], std::numeric_limits<float>::infinity());
    for (size_t i = 0; i < left.size(); ++i)
    {
        // NaN compares unequal even to itself, so equality would fail at index 10 although the
        // sample passed through; isnan covers it above.
        if (i != 10)
        {
            ASSERT_EQ (outLeft[i], left[i]);
        }
    }
}

TEST (Denormals, DecayIntoSilenceEndsInExactZero)
{
    // With feedback at its extremes the tails are long; flushing denormals to zero lets
    // every mode reach exact silence instead of crawling through tiny numbers.
    for (int mode = 0; mode < kModeCount; ++mode)
        for (float feedback : { -90.0f, 90.0f })
            for (float tone : { -100.0f, 100.0f })
            {
                EngineRig rig;
                rig.set (params::mode, static_cast<float> (mode)).set (params::feedback, feedback).set (params::tone, tone);
                rig.set (params::depth, 100.0f);
                rig.prepare (48000.0);
                // Four seconds, of which the first 4800 frames (0.1 s) keep their noise; the
                // remaining 3.9 s are silence for the tail to die away in.
                auto left = noise (48000 * 4, 81, 1.0f), right = noise (48000 * 4, 82, 1.0f);
                std::fill (left.begin() + 4800, left.end(), 0.0f);
                std::fill (right.begin() + 4800, right.end(), 0.0f);
                rig.process (left, right, 512);
                // Checks the last 0.1 s. Comparing with zero exactly, without a tolerance, is the
                // point: a single leftover denormal fails.
                for (size_t i = left.size() - 4800; i < left.size(); ++i)
                    ASSERT_TRUE (left[i] == 0.0f && right[i] == 0.0f)
                        << "mode " << mode << ", feedback " << feedback << ", tone " << tone << ", sample " << i << ": " << left[i];
            }
}
