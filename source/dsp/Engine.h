#pragma once

#include "../Parameters.h"
#include "Kernels.h"
#include "Modes.h"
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

// The real-time modulation engine: LFO, parameter ramps, the six mode kernels, tone,
// mix, bypass and output gain on a stereo pair of channels. It allocates nothing, takes
// no locks and makes no system calls.
//
// The block set-up here works out what the parameters and the host's position mean for
// the block, and only when they changed; the samples are processed by the chunk kernel
// of the mode (Kernels.h), compiled once per instruction set.
class ModulationEngine
{
public:
    static constexpr int kDelayLength = tessdsp::kDelayLength;
    static constexpr int kDelayMask = tessdsp::kDelayMask;
    static constexpr int kAllpassStages = tessdsp::kAllpassStages;

    // Chooses the best kernels this processor can run (AVX2, else SSE2 on x86-64; NEON
    // on aarch64).
    ModulationEngine();

    // Selects the kernels of one instruction set (they agree within rounding).
    void useKernels (const KernelSet& set) { kernels = &set; }
    const KernelSet& activeKernels() const { return *kernels; }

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

    // The LFO phase at the next sample, in cycles.
    double lfoPhase() const { return state.lfo.value; }

private:
    void applyParameters (const RawParameters& raw);
    void updateIncrement();
    void fillRamps (int n);
    void warmUpKernels();
    void clearKernelMemories();
    void settleMemories();

    const KernelSet* kernels;
    KernelState state;

    double storedSampleRate = 48000.0;
    LinearRamp depthRamp, mixRamp, feedbackRamp;
    float heldLevelDb = -100.0f;
    int lastMode = -1;
    float lastHostBpm = 120.0f;
    float publishedPhaseLeft = 0.0f;
    float publishedPhaseRight = 0.0f;

    // What the last parameters meant; worked out again only when one changes.
    RawParameters lastRaw {};
    bool parametersKnown = false;
    int mode = 0;
    int note = 6;
    bool synced = false;
    float rateHz = 0.8f;
    float incrementBpm = 0.0f; // the host tempo the increment was worked out for
    BlockSettings block;
    bool rampArraysFilled = false; // the ramps stand still and their arrays hold them
};
} // namespace tessdsp
