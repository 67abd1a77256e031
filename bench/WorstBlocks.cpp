// The time of every block, not only the average: real-time audio fails on its worst block.
// Each mode runs for a while at 48 kHz in blocks as a host sends them, with pink-ish noise
// in, while everything a host and its user do to the plug-in happens around it:
// - every few blocks one of depth, rate, feedback and tone moves to a new value;
// - now and then the mode switches away for one block and back;
// - now and then a factory preset of the mode is applied (all parameters at once);
// - another thread restores whole states into the parameters all the time, as a host's
//   message thread does when it loads a project; the audio thread reads the parameters
//   from atomics at the start of each block, as the processor reads its raw values.
// A plain copy of about as long as a block of the engine (the block copied over and over),
// timed the same way in the same run, shows which spikes are the machine's: a preempted
// thread or a cache flushed by a neighbour hits it too. The blocks with a mode switch or
// a preset are also given apart, so that what they cost is not lost in the percentile.

#include "WorstBlocks.h"

#include "Presets.h"
#include "dsp/Engine.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

struct Figures
{
    double median, percentile999, worst; // nanoseconds per block
    double worstEvent = 0.0;             // the worst block with a mode switch or a preset
};

Figures figuresOf (std::vector<double> times)
{
    std::sort (times.begin(), times.end());
    const auto at = [&times] (double fraction)
    { return times[std::min (times.size() - 1, static_cast<size_t> (fraction * static_cast<double> (times.size())))]; };
    return { at (0.5), at (0.999), times.back() };
}

// The parameters as the processor holds them: one atomic per parameter, written by any
// thread, read by the audio thread once per block.
struct SharedParameters
{
    std::array<std::atomic<float>, params::count> values;

    void store (const tessdsp::RawParameters& raw)
    {
        for (size_t i = 0; i < raw.size(); ++i)
            values[i].store (raw[i], std::memory_order_relaxed);
    }

    tessdsp::RawParameters load() const
    {
        tessdsp::RawParameters raw;
        for (size_t i = 0; i < raw.size(); ++i)
            raw[i] = values[i].load (std::memory_order_relaxed);
        return raw;
    }
};

std::vector<tessdsp::RawParameters> presetsOf (int mode)
{
    std::vector<tessdsp::RawParameters> found;
    for (const auto& preset : presets::kFactory)
    {
        const auto values = presets::values (preset);
        if (static_cast<int> (values[params::mode]) == mode)
            found.push_back (values);
    }
    return found;
}

// Noise with most of its energy low, like music: white noise through a one-pole lowpass.
std::vector<float> signal (int length, unsigned seed)
{
    std::vector<float> out (static_cast<size_t> (length));
    std::minstd_rand random (seed);
    std::uniform_real_distribution<float> white (-1.0f, 1.0f);
    float low = 0.0f;
    for (auto& sample : out)
    {
        low += (white (random) - low) * 0.05f;
        sample = 0.5f * white (random) * 0.2f + low * 2.0f;
    }
    return out;
}

Figures runMode (int mode, int blockSize, int blocks, std::vector<double>& copyTimes, int copiesPerBlock)
{
    constexpr double kSampleRate = 48000.0;
    const auto presets = presetsOf (mode);
    auto raw = params::defaults();
    raw[params::mode] = static_cast<float> (mode);

    SharedParameters shared;
    shared.store (raw);
    auto engine = std::make_unique<tessdsp::ModulationEngine>();
    engine->prepare (kSampleRate, raw);

    // The restoring thread: whole states, each a preset of the mode, one after another.
    std::atomic<bool> running { true };
    std::thread restorer ([&]
    {
        size_t next = 0;
        while (running.load())
        {
            shared.store (presets[next++ % presets.size()]);
            std::this_thread::sleep_for (std::chrono::microseconds (500));
        }
    });

    const int length = blockSize * 64;
    const auto inLeft = signal (length, 1), inRight = signal (length, 2);
    std::vector<float> left (static_cast<size_t> (blockSize)), right (static_cast<size_t> (blockSize));
    std::vector<double> times;
    times.reserve (static_cast<size_t> (blocks));
    copyTimes.reserve (copyTimes.size() + static_cast<size_t> (blocks));
    std::minstd_rand random (static_cast<unsigned> (mode) + 7);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    tessdsp::HostPosition position;
    position.hasBpm = position.hasPpq = position.isPlaying = true;
    position.bpm = 120.0;

    double worstEvent = 0.0;
    for (int block = 0; block < blocks; ++block)
    {
        const bool event = block % 1000 == 500 || block % 1000 == 999 || block % 1000 == 0;
        // What the message thread does between blocks.
        if (block % 4 == 1)
        {
            auto changed = shared.load();
            switch ((block / 4) % 4)
            {
                case 0: changed[params::depth] = 100.0f * unit (random); break;
                case 1: changed[params::rate] = 0.02f + 11.98f * unit (random); break;
                case 2: changed[params::feedback] = -90.0f + 180.0f * unit (random); break;
                default: changed[params::tone] = -100.0f + 200.0f * unit (random); break;
            }
            shared.store (changed);
        }
        if (block % 1000 == 500)
            shared.store (presets[static_cast<size_t> (block / 1000) % presets.size()]);
        auto now = shared.load();
        if (block % 1000 == 999)
            now[params::mode] = static_cast<float> ((mode + 1) % tessdsp::kModeCount); // away for one block
        else
            now[params::mode] = static_cast<float> (mode);

        const size_t offset = static_cast<size_t> ((block % 64) * blockSize);
        const auto copyStart = Clock::now();
        for (int copy = 0; copy < copiesPerBlock; ++copy)
        {
            std::memcpy (left.data(), inLeft.data() + offset, left.size() * sizeof (float));
            std::memcpy (right.data(), inRight.data() + offset, right.size() * sizeof (float));
            asm volatile ("" : : "r"(left.data()), "r"(right.data()) : "memory");
        }
        const auto start = Clock::now();
        engine->process (left.data(), right.data(), blockSize, now, &position);
        const auto end = Clock::now();
        position.ppq += blockSize / kSampleRate * 2.0;

        copyTimes.push_back (std::chrono::duration<double, std::nano> (start - copyStart).count());
        times.push_back (std::chrono::duration<double, std::nano> (end - start).count());
        if (event)
            worstEvent = std::max (worstEvent, times.back());
    }
    running.store (false);
    restorer.join();
    auto figures = figuresOf (times);
    figures.worstEvent = worstEvent;
    return figures;
}
} // namespace

void printWorstBlocks (int blockSize, int blocks)
{
    std::printf ("Every block timed: %d blocks of %d frames per mode at 48 kHz, parameters changing every 4 blocks,\n"
                 "a preset and a mode switch every 1000, whole states restored from another thread every 0.5 ms.\n\n",
                 blocks, blockSize);
    // The copy is repeated to last about as long as a cheap mode's block.
    const int copiesPerBlock = std::max (1, blockSize / 4);
    std::printf ("%-10s %10s %10s %10s %14s %11s %17s\n", "mode", "median ns", "99.9 % ns", "max ns", "99.9 %/median",
                 "max/median", "switch/preset max");
    std::vector<double> copyTimes;
    for (int mode = 0; mode < tessdsp::kModeCount; ++mode)
    {
        const auto f = runMode (mode, blockSize, blocks, copyTimes, copiesPerBlock);
        const auto& name = tessdsp::kModes[static_cast<size_t> (mode)].name;
        std::printf ("%-10.*s %10.0f %10.0f %10.0f %14.2f %11.2f %17.0f\n", static_cast<int> (name.size()), name.data(), f.median,
                     f.percentile999, f.worst, f.percentile999 / f.median, f.worst / f.median, f.worstEvent);
    }
    const auto copy = figuresOf (copyTimes);
    std::printf ("%-10s %10.0f %10.0f %10.0f %14.2f %11.2f   (%d copies of the block)\n", "plain copy", copy.median,
                 copy.percentile999, copy.worst, copy.percentile999 / copy.median, copy.worst / copy.median, copiesPerBlock);
}
