// Every mode at extreme settings, sample rates and block sizes: the output stays finite
// and bounded.

#include "EngineRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tessdsp;

// Each combination gets a new rig, so no filter memory or feedback from one run can hide or cause
// a failure in the next. An ASSERT ends the whole test at the first bad combination, which its
// message names.
TEST (Robustness, ExtremeSettingsGiveFiniteBoundedOutput)
{
    struct Extreme
    {
        const char* what;
        std::vector<std::pair<params::Index, float>> settings;
    };
    const Extreme extremes[] {
        { "everything at its maximum", { { params::depth, 100 }, { params::feedback, 90 }, { params::rate, 12 }, { params::tone, 100 },
                                         { params::out, 12 }, { params::mix, 100 }, { params::stereo, 100 } } },
        { "negative feedback, slowest rate, dark", { { params::depth, 100 }, { params::feedback, -90 }, { params::rate, 0.02f },
                                                     { params::tone, -100 }, { params::wave, 2 } } },
        { "synced 1/32 at a huge tempo", { { params::sync, 1 }, { params::note, 12 }, { params::depth, 100 }, { params::wave, 3 } } },
        { "all at minimum", { { params::depth, 0 }, { params::rate, 0.02f }, { params::out, -24 }, { params::mix, 0 }, { params::stereo, 0 } } },
    };

    HostPosition fast;
    fast.hasBpm = true;
    // lfoRateHz counts a tempo above 400 BPM as 400, so the synced 1/32 setting runs at 400 / 60 /
    // 0.125, about 53.3 Hz.
    fast.bpm = 999.0;

    for (int mode = 0; mode < kModeCount; ++mode)
        for (double sampleRate : { 8000.0, 44100.0, 192000.0, 384000.0 })
            for (int blockSize : { 1, 37, 4096 })
                for (const auto& extreme : extremes)
                {
                    EngineRig rig;
                    rig.set (params::mode, static_cast<float> (mode));
                    for (const auto& [index, value] : extreme.settings)
                        rig.set (index, value);
                    rig.prepare (sampleRate);

                    // Full-scale noise, then a full-scale square wave: the worst inputs
                    // for the feedback paths.
                    auto left = noise (12000, 51, 1.0f), right = noise (12000, 52, 1.0f);
                    // The sign flips every 37 samples, the same in both channels. 6000 / 37 is
                    // 162, an even number, so the square starts at -1 and first turns to +1 at
                    // sample 6031.
                    for (size_t i = 6000; i < left.size(); ++i)
                        left[i] = right[i] = (i / 37) % 2 ? 1.0f : -1.0f;
                    rig.process (left, right, blockSize, &fast);

                    float peak = 0.0f;
                    bool finite = true;
                    for (size_t i = 0; i < left.size(); ++i)
                    {
                        // Needs its own flag: comparisons with NaN are false, so std::max keeps
                        // the old peak and a NaN sample would pass the bound below unnoticed.
                        finite = finite && std::isfinite (left[i]) && std::isfinite (right[i]);
                        peak = std::max ({ peak, std::abs (left[i]), std::abs (right[i]) });
                    }
                    ASSERT_TRUE (finite) << "mode " << mode << ", " << sampleRate << " Hz, blocks of " << blockSize << ", " << extreme.what;
                    // +12 dB, the treble lift and the resonance of full feedback stay well
                    // within this bound.
                    ASSERT_LT (peak, 64.0f) << "mode " << mode << ", " << sampleRate << " Hz, " << extreme.what;
                }
}

// Checks only that the results are finite, not how loud they are. Arithmetic on a NaN gives NaN
// again, so one that got into a feedback path or the phase would stay there; ten blocks of 300
// samples give it time to show.
TEST (Robustness, BrokenHostValuesAreBounded)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // As divisors, a rate of 0 would make the phase step infinite and a negative one would run it
    // backwards; 1e12 would turn one millisecond into 1e9 samples.
    for (int mode = 0; mode < kModeCount; ++mode)
        for (double sampleRate : { 0.0, -44100.0, std::numeric_limits<double>::quiet_NaN(), 1.0e12 })
        {
            EngineRig rig;
            // Values no parameter can hold: NaN, infinities, far outside every range.
            rig.set (params::mode, static_cast<float> (mode)).set (params::rate, nan).set (params::depth, 1.0e9f);
            rig.set (params::feedback, -inf).set (params::tone, nan).set (params::out, inf).set (params::note, -1.0e9f);
            // Sync is the one valid value here, as the broken tempo and song position matter only
            // to a synced LFO.
            rig.set (params::wave, nan).set (params::sync, 1.0f);
            rig.prepare (sampleRate);

            HostPosition position;
            position.hasBpm = true;
            position.bpm = std::numeric_limits<double>::quiet_NaN();
            position.hasPpq = true;
            // The fraction of an infinite position is infinity minus infinity, a NaN, which would
            // then become the phase.
            position.ppq = std::numeric_limits<double>::infinity();
            position.isPlaying = true;

            auto left = noise (3000, 71), right = noise (3000, 72);
            rig.process (left, right, 300, &position);
            for (size_t i = 0; i < left.size(); ++i)
                ASSERT_TRUE (std::isfinite (left[i]) && std::isfinite (right[i])) << "mode " << mode << ", " << sampleRate << " Hz";
            // Checked apart from the samples, since a published value could be broken while the
            // audio stays finite.
            EXPECT_TRUE (std::isfinite (rig.engine->lfoPhaseLeft()));
            EXPECT_TRUE (std::isfinite (rig.engine->hostBpm()));
        }
}
