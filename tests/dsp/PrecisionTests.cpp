// The engine's own elementary functions against the C library, and the LFO phase against
// plain double-precision accumulation over hours of audio.

#include "EngineRig.h"

#include "dsp/Lfo.h"
#include "dsp/Waves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

using namespace tessdsp;

namespace
{
// One unit in the last place of a float of the magnitude of x.
double ulpOf (double x)
{
    int exponent = 0;
    std::frexp (std::max (std::abs (x), 1.17549435e-38), &exponent);
    return std::ldexp (1.0, exponent - 24);
}
} // namespace

TEST (Precision, ElementaryFunctionsWithinTwoUlpsOrOneTenMillionth)
{
    struct Case
    {
        const char* name;
        std::function<float (float)> approximation;
        std::function<double (double)> exact;
        float lo, hi; // the range the engine uses
    };
    const Case cases[] {
        { "sin", approx::sin, [] (double x) { return std::sin (x); }, 0.0f, kTwoPi },
        { "tanh", approx::tanh, [] (double x) { return std::tanh (x); }, -6.0f, 6.0f },
        { "exp2", approx::exp2, [] (double x) { return std::exp2 (x); }, -17.5f, 8.0f },
        { "tan", approx::tan, [] (double x) { return std::tan (x); }, 0.0f, 1.4137167f },
        { "sin of a quarter turn", [] (float x) { float s, c; approx::sinCos (x, s, c); return s; },
          [] (double x) { return std::sin (x); }, 0.0f, 1.5707964f },
        { "cos of a quarter turn", [] (float x) { float s, c; approx::sinCos (x, s, c); return c; },
          [] (double x) { return std::cos (x); }, 0.0f, 1.5707964f },
    };
    for (const auto& c : cases)
    {
        // Every float of a dense grid over the range, and its neighbours.
        double worst = 0.0;
        constexpr int kPoints = 400000;
        for (int i = 0; i <= kPoints; ++i)
        {
            const float x = c.lo + (c.hi - c.lo) * static_cast<float> (i) / kPoints;
            for (float y : { std::nextafter (x, -1.0e9f), x, std::nextafter (x, 1.0e9f) })
            {
                if (y < c.lo || y > c.hi)
                    continue;
                const double exact = c.exact (y);
                const double error = std::abs (static_cast<double> (c.approximation (y)) - exact);
                worst = std::max (worst, error / std::max (2.0 * ulpOf (exact), 1.0e-7));
                ASSERT_LE (error, std::max (2.0 * ulpOf (exact), 1.0e-7)) << c.name << " (" << y << ")";
            }
        }
        RecordProperty (c.name, std::to_string (worst));
    }
}

TEST (Precision, LfoStepsOfManySamplesEqualSampleBySampleSums)
{
    // Phases in every binade, increments from the slowest rate at 384 kHz to the fastest
    // synced rate at 8 kHz, runs that cross binades and wrap.
    std::mt19937 random (99);
    std::uniform_real_distribution<double> unit (0.0, 1.0);
    for (int trial = 0; trial < 20000; ++trial)
    {
        LfoPhase fast, slow;
        const double phase = trial % 4 == 0 ? unit (random) : std::ldexp (unit (random), -static_cast<int> (trial % 40));
        const double increment = std::exp (std::log (5.0e-8) + unit (random) * (std::log (0.0067) - std::log (5.0e-8)));
        lfo::setPhase (fast, phase);
        lfo::setIncrement (fast, increment);
        slow = fast;
        for (int block = 0; block < 20; ++block)
        {
            const int k = 1 + static_cast<int> (unit (random) * 300.0);
            lfo::advance (fast, k);
            for (int i = 0; i < k; ++i)
                lfo::advanceOne (slow);
            ASSERT_EQ (fast.value, slow.value) << "trial " << trial << ", phase " << phase << ", increment " << increment;
        }
    }
}

TEST (Precision, LfoPhaseAfterHoursEqualsThePlainSum)
{
    // An hour at 48 kHz at the fastest free rate, in blocks of changing length (tremolo,
    // the cheapest mode): the published phase is exactly the double-precision sum of the
    // per-sample increments, wrapped at 1.0.
    EngineRig rig;
    rig.set (params::mode, tremolo).set (params::rate, 12.0f);
    rig.prepare (48000.0);
    const double increment = static_cast<double> (12.0f) / 48000.0;
    double phase = 0.0;
    std::vector<float> left (4096, 0.25f), right (4096, 0.25f);
    const int blocks[] { 4096, 1000, 3, 2048, 511 };
    long long frames = 0;
    for (int block = 0; frames < 3600LL * 48000; ++block)
    {
        const int n = blocks[block % 5];
        rig.engine->process (left.data(), right.data(), n, rig.raw, nullptr);
        for (int i = 0; i < n; ++i)
        {
            phase += increment;
            if (phase >= 1.0)
                phase -= 1.0;
        }
        frames += n;
    }
    EXPECT_EQ (rig.engine->lfoPhase(), phase);
}
