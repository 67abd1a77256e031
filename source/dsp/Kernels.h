#pragma once

// The mode kernels' state and the interface between the engine's block set-up
// (Engine.cpp) and the chunk kernels, which are compiled once per instruction set
// (KernelsImpl.h). Data only: nothing here is compiled into the kernels' translation
// units as code.

#include "Modes.h"

#include <cstdint>

namespace tessdsp
{
inline constexpr int kDelayLength = 8192; // a power of two: indices wrap by masking
inline constexpr int kDelayMask = kDelayLength - 1;
inline constexpr int kAllpassStages = 6;
inline constexpr int kMaxVoices = 3; // taps per channel of a delay mode (the chorus's voices)

// Each delay line carries a copy of its first samples after its end, so that a vector of
// neighbouring taps can always be loaded at once.
inline constexpr int kDelayGuard = 16;

// The largest number of samples a kernel processes in one call.
inline constexpr int kChunk = 256;

// The LFO phase, in cycles, kept exactly as adding the increment one sample at a time
// in double precision (wrapping at 1.0) would keep it; the steps are taken in whole
// vectors where that gives the same sums (see Lfo.h).
struct LfoPhase
{
    double value = 0.0;     // the phase at the next sample
    double increment = 0.0; // cycles per sample
    double step = 0.0;      // the sum's actual step while value stays below limit
    double limit = 0.0;     // upper end of the binade of value (or 1.0); 0 when unknown
    alignas (32) double laneOffsets[8] {}; // i x step (or x increment), for a vector of phases
};

struct KernelState
{
    alignas (32) float delayLines[2][kDelayLength + kDelayGuard] {};
    int writeIndex = 0;
    // The modes' memories (see Memory in Modes.h).
    float delayFeedback[2] {};           // delayFeedbackMemory
    float allpass[2][kAllpassStages] {}; // allpassMemory
    float phaserFeedback[2] {};          // chainFeedbackMemory
    float toneMemory[2] {};
    LfoPhase lfo;

    // Per-chunk working arrays.
    alignas (32) float depth[kChunk] {};
    alignas (32) float mix[kChunk] {};
    alignas (32) float feedback[kChunk] {};
    alignas (32) float wet[2][kChunk] {};
    alignas (32) float coefficient[2][kChunk] {};
    alignas (32) float delays[2][kMaxVoices][kChunk] {}; // of every tap, in samples
};

// Calls f (float&) on each of the memories named by the Memory bits, in both channels.
template <typename Function>
void forEachMemory (KernelState& state, unsigned memories, Function f)
{
    for (int c = 0; c < 2; ++c)
    {
        if ((memories & delayFeedbackMemory) != 0)
            f (state.delayFeedback[c]);
        if ((memories & allpassMemory) != 0)
            for (float& memory : state.allpass[c])
                f (memory);
        if ((memories & chainFeedbackMemory) != 0)
            f (state.phaserFeedback[c]);
    }
}

// What a kernel needs to know about the block, computed once per block.
struct BlockSettings
{
    int wave = 0;
    float tanh6 = 0.0f;
    float stereoOffset = 0.0f;
    float sampleRate = 48000.0f;
    float samplesPerMs = 48.0f;
    float twoPiVibratoRate = 0.0f; // sets the vibrato's sweep
    float toneCoefficient = 0.0f;
    float trebleGain = 0.0f;
    int tone = 0; // -1 darker, 0 off, +1 brighter
    bool bypassed = false;
    bool mixesDry = true;
    float wetCompensation = 0.85f;
    float outputGain = 1.0f;
    bool noFeedback = true;     // every feedback value of the chunk is 0
    bool serialPhase = false;   // the LFO moves too fast for vectors: one sample at a time
};

// Processes n samples (at most kChunk) of both channels in place; the depth, mix and
// feedback of every sample are in state's arrays. Returns the largest absolute output
// sample, starting from peak.
using ChunkKernel = float (*) (KernelState& state, const BlockSettings& block, float* left, float* right, int n,
                               float peak);

struct KernelSet
{
    const char* name;
    ChunkKernel modes[kModeCount];
};

// The kernel sets this processor can run, best first.
const KernelSet& bestKernels();
const KernelSet& scalarKernels();
#if defined(__x86_64__) || defined(_M_X64)
const KernelSet& sse2Kernels();
const KernelSet& avx2Kernels();
bool cpuHasAvx2();
#endif
#if defined(__aarch64__)
const KernelSet& neonKernels();
#endif
} // namespace tessdsp
