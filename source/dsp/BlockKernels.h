#pragma once

// The engine's block passes, compiled once for SSE2 and once for AVX2. The engine picks
// one table at run time; both give bit-identical results.

namespace tessdsp
{
// One channel's delay line and the state its kernel keeps between samples. The line
// carries a copy of its first three samples after its end (see BlockKernelsImpl.h).
struct DelayChannel
{
    float* line;
    float feedbackMemory; // last wet sample (Chorus, Flanger)
};

struct BlockKernels
{
    const char* name;

    // out[i] = in[i] + offset, wrapped into [0, 1). n is a multiple of 8.
    void (*wrapPhases) (const float* in, float offset, float* out, int n);

    // out[i] = wave shape at phase[i]. n is a multiple of 8.
    void (*waves) (int wave, const float* phase, float* out, int n, float tanh6);

    // The delay kernels write the delay line and return the wet signal for n samples
    // starting at the slot writeIndex. noFeedback says that every feedback value is 0.
    void (*chorus) (DelayChannel& channel, int writeIndex, const float* dry, const float* const* voiceWaves,
                    const float* depth, const float* feedback, bool noFeedback, float samplesPerMs, float* wet, int n);
    void (*flanger) (DelayChannel& channel, int writeIndex, const float* dry, const float* lfo, const float* depth,
                     const float* feedback, bool noFeedback, float samplesPerMs, float* wet, int n);
    void (*vibrato) (DelayChannel& channel, int writeIndex, const float* dry, const float* lfo, const float* depth,
                     float twoPiRate, float sampleRate, float samplesPerMs, float* wet, int n);

    // The phaser's all-pass coefficient for every sample. n is a multiple of 8.
    void (*phaserCoefficients) (const float* lfo, const float* depth, float sampleRate, float* coefficients, int n);

    // Runs both channels through their all-pass chains (memories: six per channel,
    // contiguous) with the phaser's feedback.
    void (*phaserChains) (const float* dryLeft, const float* dryRight, const float* coefficientsLeft,
                          const float* coefficientsRight, const float* feedback, float* allpassLeft,
                          float* allpassRight, float* feedbackMemories, float* wetLeft, float* wetRight, int n);

    void (*tremolo) (const float* dry, const float* lfo, const float* depth, float* wet, int n);

    // Equal-power pan gains for lfo x depth (the same LFO for both channels), divided by
    // the square root of two. n is a multiple of 8.
    void (*autoPanGains) (const float* lfo, const float* depth, float* cosine, float* sine, int n);

    // wet[i] = dry[i] x sqrt 2 x gain[i].
    void (*autoPanApply) (const float* dry, const float* gain, float* wet, int n);

    // Mix, output gain and the block peak (the largest absolute output sample so far).
    float (*output) (float* out, const float* wet, const float* mix, bool mixesDry, float wetCompensation,
                     float outputGain, float peak, int n);
};

const BlockKernels& sse2Kernels();
const BlockKernels& avx2Kernels();
bool cpuHasAvx2();
} // namespace tessdsp
