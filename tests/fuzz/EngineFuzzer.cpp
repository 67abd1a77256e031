// The engine driven by arbitrary bytes: sample rates from 8 kHz to 384 kHz, blocks of any
// length including 0, parameter values anywhere in (and at the ends of) their ranges,
// mode switches and host positions mid-stream. The output of finite input must stay
// finite and bounded, and so must the published values.

#include "dsp/Engine.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
class Bytes
{
public:
    Bytes (const uint8_t* d, size_t n) : data (d), size (n) {}

    bool empty() const { return position >= size; }
    uint8_t byte() { return empty() ? 0 : data[position++]; }
    uint16_t word() { return static_cast<uint16_t> (byte() | (byte() << 8)); }

    // A value in [minimum, maximum], with the ends and the middle more likely.
    float within (float minimum, float maximum)
    {
        switch (byte() % 8)
        {
            case 0: return minimum;
            case 1: return maximum;
            case 2: return 0.5f * (minimum + maximum);
            default: return minimum + (maximum - minimum) * static_cast<float> (word()) / 65535.0f;
        }
    }

private:
    const uint8_t* data;
    size_t size;
    size_t position = 0;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    Bytes bytes (data, size);
    const double rates[] { 8000.0, 11025.0, 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0, 384000.0 };
    const double sampleRate = rates[bytes.byte() % 9];

    auto raw = params::defaults();
    auto engine = std::make_unique<tessdsp::ModulationEngine>();
    if (bytes.byte() % 2 == 0)
        engine->useKernels (tessdsp::sse2Kernels());
    engine->prepare (sampleRate, raw);

    std::vector<float> left (8192), right (8192);
    float t = 0.0f;
    // Up to a second and a half of audio per input keeps the executions quick.
    for (int blocks = 0, frames = 0; ! bytes.empty() && blocks < 64 && frames < 65536; ++blocks)
    {
        // Some parameters change before each block.
        for (int changes = bytes.byte() % 4; changes > 0; --changes)
        {
            const auto index = static_cast<size_t> (bytes.byte() % params::count);
            const auto& info = params::kTable[index];
            raw[index] = info.isChoice() ? static_cast<float> (bytes.byte() % info.numChoices) : bytes.within (info.minimum, info.maximum);
        }

        tessdsp::HostPosition position;
        position.hasBpm = bytes.byte() % 2 == 0;
        position.bpm = bytes.within (0.0f, 1000.0f);
        position.hasPpq = bytes.byte() % 2 == 0;
        position.ppq = bytes.within (-100.0f, 100000.0f);
        position.isPlaying = bytes.byte() % 2 == 0;

        const int length = bytes.word() % 8193;
        const float amplitude = bytes.within (0.0f, 4.0f);
        for (int i = 0; i < length; ++i, t += 0.37f)
        {
            left[static_cast<size_t> (i)] = amplitude * std::sin (t);
            right[static_cast<size_t> (i)] = amplitude * std::cos (1.3f * t);
        }
        engine->process (left.data(), right.data(), length, raw, bytes.byte() % 4 == 0 ? nullptr : &position);
        frames += length;

        for (int i = 0; i < length; ++i)
            if (! (std::abs (left[static_cast<size_t> (i)]) < 1000.0f) || ! (std::abs (right[static_cast<size_t> (i)]) < 1000.0f))
                std::abort(); // not finite, or far beyond any gain the settings allow
        if (! std::isfinite (engine->lfoPhaseLeft()) || ! std::isfinite (engine->lfoPhaseRight())
            || ! std::isfinite (engine->outputLevelDb()) || ! std::isfinite (engine->hostBpm()))
            std::abort();
    }
    return 0;
}
