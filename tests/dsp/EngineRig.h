#pragma once

#include "dsp/Engine.h"

#include <cmath>
#include <memory>
#include <vector>

// A small harness around the engine: parameters by index, stereo buffers, and helpers
// that render signals in blocks as a host would.
struct EngineRig
{
    std::unique_ptr<tessdsp::ModulationEngine> engine = std::make_unique<tessdsp::ModulationEngine>();
    tessdsp::RawParameters raw = params::defaults();

    EngineRig& set (params::Index index, float value)
    {
        raw[static_cast<size_t> (index)] = value;
        return *this;
    }

    void prepare (double sampleRate) { engine->prepare (sampleRate, raw); }

    void process (std::vector<float>& left, std::vector<float>& right, int blockSize = 512,
                  const tessdsp::HostPosition* position = nullptr)
    {
        // An empty signal still runs one block, of zero samples.
        const int total = static_cast<int> (left.size());
        int start = 0;
        do
        {
            const int n = std::min (blockSize, total - start);
            engine->process (left.data() + start, right.data() + start, n, raw, position);
            start += n;
        } while (start < total);
    }
};

inline std::vector<float> sineWave (int length, double frequency, double sampleRate, float amplitude = 0.5f)
{
    std::vector<float> out (static_cast<size_t> (length));
    for (int i = 0; i < length; ++i)
        out[static_cast<size_t> (i)] = amplitude * static_cast<float> (std::sin (2.0 * M_PI * frequency * i / sampleRate));
    return out;
}

// Deterministic white noise in [-amplitude, amplitude].
inline std::vector<float> noise (int length, unsigned seed, float amplitude = 0.5f)
{
    std::vector<float> out (static_cast<size_t> (length));
    unsigned state = seed * 2654435761u + 1u;
    for (auto& sample : out)
    {
        state = state * 1664525u + 1013904223u;
        sample = amplitude * (static_cast<float> (state >> 8) / 8388608.0f - 1.0f);
    }
    return out;
}
