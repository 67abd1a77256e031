#pragma once

#include "Parameters.h"
#include "dsp/Engine.h"
#include "dsp/Ramp.h"

#include <array>
#include <cmath>

namespace reference
{
using tessdsp::HostPosition;
using tessdsp::RawParameters;
using namespace tessdsp; // the Mode names

// The elementary functions of the reference: the C library's, in double precision and
// rounded once to float.
struct LibraryMaths
{
    static float sin (float x) { return static_cast<float> (std::sin (static_cast<double> (x))); }
    static void sinCos (float x, float& sine, float& cosine)
    {
        sine = static_cast<float> (std::sin (static_cast<double> (x)));
        cosine = static_cast<float> (std::cos (static_cast<double> (x)));
    }
    static float tanh (float x) { return static_cast<float> (std::tanh (static_cast<double> (x))); }
    static float exp2 (float x) { return static_cast<float> (std::exp2 (static_cast<double> (x))); }
    static float tan (float x) { return static_cast<float> (std::tan (static_cast<double> (x))); }
};

// A plain, sample-by-sample transcription of the modulation arithmetic, kept as the
// yardstick for the optimised engine: the formulas in their written order, scalar only,
// with the elementary functions of Maths (LibraryMaths, or the engine's own
// approximations to check the rest of the arithmetic on its own).
template <typename Maths = LibraryMaths>
class ReferenceEngine
{
public:
    static constexpr int kDelayLength = 8192;
    static constexpr int kDelayMask = kDelayLength - 1;
    static constexpr int kAllpassStages = 6;

    // Returns the engine to silence at a new sample rate: delay lines, kernel and tone
    // memories, write index and LFO phase cleared, ramps jumped to the given values.
    void prepare (double sampleRate, const RawParameters& raw);

    // Processes one block in place. Both channel pointers must be valid for numSamples.
    void process (float* left, float* right, int numSamples, const RawParameters& raw, const HostPosition* position);

    // Values published after each block.
    float lfoPhaseLeft() const { return publishedPhaseLeft; }
    float lfoPhaseRight() const { return publishedPhaseRight; }
    float outputLevelDb() const { return heldLevelDb; }
    float hostBpm() const { return lastHostBpm; }


private:
    struct BlockConstants
    {
        double sampleRate;
        float sampleRateFloat;
        float samplesPerMs;
        int wave;
        float tanh6;
        bool synced;
        float rateHz;
        int note;
    };

    float processSample (int mode, int channel, float x, float q, float p, float p0, float d, float f,
                         const BlockConstants& k);
    float readDelay (int channel, float delaySamples) const;
    void clearKernelMemories();

    double storedSampleRate = 48000.0;
    double phase = 0.0;
    tessdsp::LinearRamp depthRamp, mixRamp, feedbackRamp;
    float toneMemory[2] {};
    float heldLevelDb = -100.0f;
    int lastMode = -1;
    float lastHostBpm = 120.0f;
    float publishedPhaseLeft = 0.0f;
    float publishedPhaseRight = 0.0f;

    // Kernel state.
    float delayLine[2][kDelayLength] {};
    int writeIndex = 0;
    float delayFeedback[2] {};
    float allpass[2][kAllpassStages] {};
    float phaserFeedback[2] {};
};
} // namespace reference
