#pragma once

#include "../Parameters.h"
#include "BlockKernels.h"
#include "Kernels.h"
#include "Ramp.h"
#include "Waves.h"

#include <array>
#include <limits>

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
//
// A block is processed in passes over chunks of up to kChunk samples: the ramps and the
// LFO phases first, then the wave shapes, then the mode kernel for each channel, then
// tone and output. Every pass keeps the order of operations of the per-sample algorithm,
// so splitting the work this way changes no result.
class ModulationEngine
{
public:
    static constexpr int kDelayLength = kernels::kDelayLength;
    static constexpr int kDelayMask = kernels::kDelayMask;
    static constexpr int kAllpassStages = kernels::kAllpassStages;
    static constexpr int kChunk = 256;

    // Chooses the AVX2 passes where the processor has them, else SSE2.
    ModulationEngine();

    // Selects the instruction set explicitly (both give identical results).
    void useKernels (const BlockKernels& table) { kernels = &table; }
    const BlockKernels& activeKernels() const { return *kernels; }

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
    struct BlockSettings
    {
        int mode;
        int wave;
        float tanh6;
        double phaseIncrement;
        float stereoOffset;
        float sampleRate;
        float samplesPerMs;
        float twoPiVibratoRate;
        float tone;
        float toneCoefficient;
        float trebleGain;
        bool bypassed;
        float outputGain;
        float wetCompensation;
    };

    // The value a ramp's array holds throughout, when it stood still for `length` samples.
    struct FilledRamp
    {
        float value = 0.0f;
        int length = 0;
    };

    float processChunk (float* left, float* right, int n, const BlockSettings& block, float peak);
    static void fillRamp (LinearRamp& ramp, float* out, FilledRamp& filled, int n);
    bool noFeedback (int n) const;
    void runKernel (float* left, float* right, int n, int padded, const BlockSettings& block);
    void writeDry (const float* left, const float* right, int n);
    void clearKernelMemories();
    void settleMemories();

    const BlockKernels* kernels;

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
    alignas (32) float delayLines[2][kDelayLength + kernels::kDelayGuard] {};
    int writeIndex = 0;
    float delayFeedback[2] {};
    float allpass[2][kAllpassStages] {};
    float phaserFeedback[2] {};

    // Per-chunk working arrays.
    struct alignas (32) Scratch
    {
        float depth[kChunk], mix[kChunk], feedback[kChunk];
        float phase[kChunk];          // LFO phase without stereo offset
        float channelPhase[2][kChunk];
        float lfo[2][kChunk];          // each channel's LFO value
        float voicePhase[kChunk];
        float voiceWave[2][3][kChunk]; // chorus voices
        float extra[2][kChunk];        // phaser coefficients
        float wet[2][kChunk];
    };
    Scratch scratch {};
    FilledRamp filledDepth, filledMix, filledFeedback;
    bool phaseReachesOne = false; // a float LFO phase of the chunk rounded up to 1.0

    // Per-block values that only change with their parameters.
    const float tanh6 = tanhOfSix();
    float cachedTone = std::numeric_limits<float>::quiet_NaN(), cachedToneSampleRate = 0.0f, cachedToneCoefficient = 0.0f;
    float cachedOutDb = std::numeric_limits<float>::quiet_NaN(), cachedOutputGain = 1.0f;
};
} // namespace tessdsp
