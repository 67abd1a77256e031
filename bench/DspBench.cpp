// Nanoseconds per stereo frame of every mode at 48 kHz and default settings, in blocks of
// 32 and 256, next to a floor (copying the audio in plus the block set-up, no kernel).
// The table at the end gives each mode as a ratio to the floor of the same run, which is
// what stays comparable on a shared, noisy machine; a second table compares a decay into
// silence with a steady signal at full feedback. With --worst-blocks it times every block
// instead (WorstBlocks.cpp).

#include "WorstBlocks.h"
#include "dsp/Engine.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
const char* nameOf (int mode) { return tessdsp::kModes[static_cast<size_t> (mode)].name.data(); }


struct Fixture
{
    explicit Fixture (int mode, int block) : blockSize (block)
    {
        raw = params::defaults();
        raw[params::mode] = static_cast<float> (mode < 0 ? 0 : mode);
        engine->prepare (48000.0, raw);
        for (int c = 0; c < 2; ++c)
        {
            input[c].resize (static_cast<size_t> (block));
            buffer[c].resize (static_cast<size_t> (block));
            for (int i = 0; i < block; ++i)
                input[c][static_cast<size_t> (i)] = 0.5f * std::sin (0.01f * static_cast<float> (i * (c + 2)));
        }
    }

    void copyIn()
    {
        for (int c = 0; c < 2; ++c)
            std::memcpy (buffer[c].data(), input[c].data(), buffer[c].size() * sizeof (float));
    }

    // One block as a host runs it: the audio copied in, then processed in place.
    void processBlock (int frames)
    {
        copyIn();
        engine->process (buffer[0].data(), buffer[1].data(), frames, raw, nullptr);
        benchmark::DoNotOptimize (buffer[0].data());
        benchmark::ClobberMemory();
    }

    int blockSize;
    tessdsp::RawParameters raw {};
    std::unique_ptr<tessdsp::ModulationEngine> engine = std::make_unique<tessdsp::ModulationEngine>();
    std::vector<float> input[2], buffer[2];
};

void perFrame (benchmark::State& state, int frames)
{
    // Seconds per frame; the table prints nanoseconds.
    state.counters["ns/frame"] = benchmark::Counter (static_cast<double> (frames),
                                                     benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void floorCase (benchmark::State& state)
{
    Fixture f (-1, static_cast<int> (state.range (0)));
    for (auto _ : state)
        f.processBlock (0); // the set-up of a block without its samples
    perFrame (state, f.blockSize);
}

void modeCase (benchmark::State& state)
{
    Fixture f (static_cast<int> (state.range (0)), static_cast<int> (state.range (1)));
    for (auto _ : state)
        f.processBlock (f.blockSize);
    perFrame (state, f.blockSize);
}

// A long decay into silence against a steady signal, with the feedback at its extreme:
// flushing denormals to zero must keep the tail from costing more than the signal.
void tailCase (benchmark::State& state)
{
    const bool silent = state.range (1) == 1;
    Fixture f (static_cast<int> (state.range (0)), 512);
    f.raw[params::feedback] = 90.0f;
    f.raw[params::tone] = -100.0f;
    f.engine->prepare (48000.0, f.raw);
    // Excite the feedback paths, then feed silence (or keep the signal going).
    for (int i = 0; i < 50; ++i)
        f.processBlock (f.blockSize);
    if (silent)
        for (auto& channel : f.input)
            std::fill (channel.begin(), channel.end(), 0.0f);
    for (auto _ : state)
        f.processBlock (f.blockSize);
    perFrame (state, f.blockSize);
}

// Collects the per-frame times and prints the ratio table after the usual output.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration)
                nsPerFrame[run.benchmark_name()] = run.counters.at ("ns/frame").value * 1.0e9;
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf ("\n%-10s %6s %12s %16s\n", "mode", "block", "ns/frame", "ratio to floor");
        for (int block : { 32, 256 })
        {
            const double floorTime = nsPerFrame["floor/" + std::to_string (block)];
            std::printf ("%-10s %6d %12.2f %16.2f\n", "floor", block, floorTime, 1.0);
            for (int mode = 0; mode < tessdsp::kModeCount; ++mode)
            {
                const double t = nsPerFrame["mode/" + std::to_string (mode) + "/" + std::to_string (block)];
                std::printf ("%-10s %6d %12.2f %16.2f\n", nameOf (mode), block, t, floorTime > 0.0 ? t / floorTime : 0.0);
            }
        }

        std::printf ("\n%-10s %18s %18s %14s\n", "mode", "signal ns/frame", "silence ns/frame", "silence/signal");
        for (int mode = 0; mode < tessdsp::kModeCount; ++mode)
        {
            const double signal = nsPerFrame["tail/" + std::to_string (mode) + "/0"];
            const double silence = nsPerFrame["tail/" + std::to_string (mode) + "/1"];
            std::printf ("%-10s %18.2f %18.2f %14.2f\n", nameOf (mode), signal, silence, signal > 0.0 ? silence / signal : 0.0);
        }
    }

private:
    std::map<std::string, double> nsPerFrame;
};
} // namespace

const auto kAllModes = benchmark::CreateDenseRange (0, tessdsp::kModeCount - 1, 1);
BENCHMARK (floorCase)->Name ("floor")->Arg (32)->Arg (256);
BENCHMARK (modeCase)->Name ("mode")->ArgsProduct ({ kAllModes, { 32, 256 } });
BENCHMARK (tailCase)->Name ("tail")->ArgsProduct ({ kAllModes, { 0, 1 } });

int main (int argc, char** argv)
{
    // tess-dsp-bench --worst-blocks [BLOCK [BLOCKS]]: every block timed instead.
    if (argc > 1 && std::strcmp (argv[1], "--worst-blocks") == 0)
    {
        printWorstBlocks (argc > 2 ? std::atoi (argv[2]) : 256, argc > 3 ? std::atoi (argv[3]) : 20000);
        return 0;
    }
    benchmark::Initialize (&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    return 0;
}
