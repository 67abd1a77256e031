// The engine, with each instruction set's kernels, against a plain sample-by-sample
// transcription of the formulas, over random settings, sample rates, block sizes and
// mid-stream changes of every parameter.

#include "EngineRig.h"
#include "reference/EngineMaths.h"
#include "reference/ReferenceEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

using namespace tessdsp;

namespace
{
struct Scenario
{
    RawParameters raw;
    double sampleRate;
    int blockSize;
    HostPosition position;
    bool withPosition;
};

// Random but reproducible settings across the whole parameter space.
Scenario randomScenario (std::mt19937& random)
{
    auto pick = [&] (float lo, float hi) { return std::uniform_real_distribution<float> (lo, hi) (random); };
    auto pickInt = [&] (int lo, int hi) { return std::uniform_int_distribution<int> (lo, hi) (random); };

    Scenario s {};
    s.raw = params::defaults();
    s.raw[params::mode] = static_cast<float> (pickInt (0, 5));
    s.raw[params::wave] = static_cast<float> (pickInt (0, 3));
    s.raw[params::rate] = pick (0.02f, 12.0f);
    s.raw[params::sync] = static_cast<float> (pickInt (0, 1));
    s.raw[params::note] = static_cast<float> (pickInt (0, 12));
    s.raw[params::depth] = static_cast<float> (pickInt (0, 100));
    s.raw[params::feedback] = static_cast<float> (pickInt (-90, 90));
    s.raw[params::stereo] = static_cast<float> (pickInt (0, 100));
    s.raw[params::tone] = static_cast<float> (pickInt (-100, 100));
    s.raw[params::mix] = static_cast<float> (pickInt (0, 100));
    s.raw[params::out] = pick (-24.0f, 12.0f);
    const double rates[] { 8000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };
    s.sampleRate = rates[pickInt (0, 5)];
    const int blocks[] { 1, 3, 64, 100, 256, 257, 1024 };
    s.blockSize = blocks[pickInt (0, 6)];
    s.withPosition = pickInt (0, 1) == 1;
    s.position.hasBpm = true;
    s.position.bpm = pick (40.0f, 240.0f);
    s.position.hasPpq = true;
    s.position.ppq = pick (0.0f, 100.0f);
    s.position.isPlaying = true;
    return s;
}

template <typename Engine>
std::vector<float> render (Engine& engine, const Scenario& s, const std::vector<float>& inLeft,
                           const std::vector<float>& inRight, RawParameters later)
{
    auto left = inLeft, right = inRight;
    engine.prepare (s.sampleRate, s.raw);
    const int total = static_cast<int> (left.size());
    HostPosition position = s.position;
    for (int start = 0; start < total; start += s.blockSize)
    {
        const int n = std::min (s.blockSize, total - start);
        // Halfway through, every parameter moves: ramps and a mode change mid-stream.
        const auto& raw = start < total / 2 ? s.raw : later;
        engine.process (left.data() + start, right.data() + start, n, raw, s.withPosition ? &position : nullptr);
        position.ppq += n / s.sampleRate * position.bpm / 60.0;
    }
    left.insert (left.end(), right.begin(), right.end());
    return left;
}
std::vector<const KernelSet*> availableKernelSets()
{
    std::vector<const KernelSet*> sets { &bestKernels(), &scalarKernels() };
#if defined(__x86_64__) || defined(_M_X64)
    sets.push_back (&sse2Kernels());
#endif
    return sets;
}

// Runs one scenario (its parameters, then `later` from halfway) through the reference
// and through the engine with the given kernels, and compares every output sample.
//
// The reference run with the engine's own elementary functions computes the same LFO
// values, delays and coefficients as the engine, bit for bit; what remains is the rest of
// the arithmetic. Processors with fused multiply-add round the interpolation and the
// all-pass chain once where the formulas round twice, a difference of about a unit in
// the last place of the values involved (up to a few times the signal), which the gains
// after them (feedback, tone, output) scale like the signal. So every output sample must
// lie within 1e-6 of the largest output sample of the run (at least 1.0); an operation
// in another order, a wrong constant or a misplaced sample is far outside that. The input
// is full-scale white noise, the worst case for the interpolation.
void expectMatchesReference (const KernelSet& set, const Scenario& s, const RawParameters& later, const std::vector<float>& inLeft,
                             const std::vector<float>& inRight, const std::string& what)
{
    reference::ReferenceEngine<reference::EngineMaths> expected;
    EngineRig rig;
    rig.engine->useKernels (set);
    const auto want = render (expected, s, inLeft, inRight, later);
    const auto got = render (*rig.engine, s, inLeft, inRight, later);

    float scale = 1.0f;
    for (float v : want)
        scale = std::max (scale, std::abs (v));
    for (size_t i = 0; i < want.size(); ++i)
        ASSERT_NEAR (got[i], want[i], 1.0e-6f * scale)
            << what << ": mode " << s.raw[params::mode] << " then " << later[params::mode] << ", wave " << s.raw[params::wave]
            << ", " << s.sampleRate << " Hz, blocks of " << s.blockSize << ", sample " << i;
}
} // namespace

TEST (Reference, EveryInstructionSetMatchesThePlainTranscription)
{
    const auto inLeft = noise (6000, 11, 1.0f), inRight = noise (6000, 12, 1.0f);
    for (const KernelSet* set : availableKernelSets())
    {
        SCOPED_TRACE (set->name);
        std::mt19937 random (20261216);
        for (int trial = 0; trial < 300; ++trial)
        {
            const auto s = randomScenario (random);
            const auto later = randomScenario (random).raw;
            expectMatchesReference (*set, s, later, inLeft, inRight, "trial " + std::to_string (trial));
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }

    // Every mode at its shortest delays, from the lowest sample rates up: the delays
    // then come close to the slot being written (a flanger's 0.25 ms is 1.5 samples at
    // 6 kHz, a vibrato's 1 ms is 1 sample at 1 kHz), and pass the widths of the vectors
    // (two samples more than 1, 4 and 8 lanes) on the way up. Depth 0 holds each delay
    // at its shortest; depth 30 % sweeps down to it and back, with feedback.
    const double sampleRates[] { 100.0, 500.0, 1000.0, 2000.0, 4000.0, 6000.0, 8000.0, 10000.0, 11025.0, 16000.0, 22050.0, 24000.0,
                                 32000.0, 40000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 352800.0, 384000.0 };
    struct Setting
    {
        float depth, rateHz, feedback;
    };
    const Setting settings[] { { 0.0f, 0.8f, 0.0f }, { 0.0f, 0.8f, 50.0f }, { 30.0f, 3.0f, 50.0f }, { 30.0f, 3.0f, -90.0f } };
    const auto shortLeft = noise (3000, 21, 1.0f), shortRight = noise (3000, 22, 1.0f);
    for (const KernelSet* set : availableKernelSets())
    {
        SCOPED_TRACE (set->name);
        for (double sampleRate : sampleRates)
            for (int mode = 0; mode < kModeCount; ++mode)
                for (const auto& setting : settings)
                {
                    Scenario s {};
                    s.raw = params::defaults();
                    s.raw[params::mode] = static_cast<float> (mode);
                    s.raw[params::depth] = setting.depth;
                    s.raw[params::rate] = setting.rateHz;
                    s.raw[params::feedback] = setting.feedback;
                    s.sampleRate = sampleRate;
                    s.blockSize = 101; // whole vectors and a one-sample tail in every block
                    expectMatchesReference (*set, s, s.raw, shortLeft, shortRight, "shortest delays");
                    if (::testing::Test::HasFatalFailure())
                        return;
                }
    }
}
