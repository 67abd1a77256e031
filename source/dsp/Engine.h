#pragma once

#include "../Parameters.h"
#include "Ramp.h"

#include <array>

namespace tessdsp
{
// What the host's play head reported for a block.
struct HostPosition
{
    bool hasBpm = false;
    double bpm = 0.0;
    bool hasPpq = false;
    double ppq = 0.0; // song position in quarter notes
    bool isPlaying = false;
};

// The raw value of every parameter, in its own range, in the order of params::kTable.
using RawParameters = std::array<float, params::count>;

enum Mode
{
    chorus = 0,
    flanger = 1,
    phaser = 2,
    tremolo = 3,
    autoPan = 4,
    vibrato = 5
};

// The real-time modulation engine: LFO, parameter ramps, the six mode kernels, tone,
// mix, bypass and output gain on a stereo pair of channels. It allocates nothing, takes
// no locks and makes no system calls.
class ModulationEngine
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

    double sampleRate() const { return storedSampleRate; }
    double lfoPhase() const { return phase; }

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
    LinearRamp depthRamp, mixRamp, feedbackRamp;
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
} // namespace tessdsp
