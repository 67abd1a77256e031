// Runs the engine on its own for a number of frames, for instruction counting with
// callgrind:  tess-engine-run MODE FRAMES [BLOCK]   (MODE 0..5, or -1 for the floor).

#include "dsp/Engine.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

// Prepares one engine at 48 kHz, then feeds it the same stored block of sine and cosine again and
// again. A negative mode runs the identical set-up and loop without the process call, so
// subtracting its count leaves the cost of processing.
int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf (stderr, "usage: tess-engine-run MODE FRAMES [BLOCK]\n");
        return 2;
    }
    const int mode = std::atoi (argv[1]);
    const int frames = std::atoi (argv[2]);
    const int block = argc > 3 ? std::atoi (argv[3]) : 256;

    auto raw = params::defaults();
    // The floor still needs a valid mode for prepare, so it borrows mode 0.
    raw[params::mode] = static_cast<float> (mode < 0 ? 0 : mode);
    auto engine = std::make_unique<tessdsp::ModulationEngine>();
    engine->prepare (48000.0, raw);

    std::vector<float> inLeft (static_cast<size_t> (block)), inRight (static_cast<size_t> (block));
    std::vector<float> left (static_cast<size_t> (block)), right (static_cast<size_t> (block));
    for (int i = 0; i < block; ++i)
    {
        inLeft[static_cast<size_t> (i)] = 0.5f * std::sin (0.01f * static_cast<float> (i));
        inRight[static_cast<size_t> (i)] = 0.5f * std::cos (0.013f * static_cast<float> (i));
    }

    float sink = 0.0f;
    // Only whole blocks run, so the count rounds up: 1000 frames in blocks of 256 make 4 passes,
    // 1024 frames.
    for (int done = 0; done < frames; done += block)
    {
        // Processing overwrites these buffers in place; without a fresh copy each pass would take
        // the previous output as its input.
        std::memcpy (left.data(), inLeft.data(), left.size() * sizeof (float));
        std::memcpy (right.data(), inRight.data(), right.size() * sizeof (float));
        if (mode >= 0)
            engine->process (left.data(), right.data(), block, raw, nullptr);
        // Printing this sum at the end keeps the buffers' contents in use, in the floor run too.
        sink += left[0] + right[static_cast<size_t> (block - 1)];
    }
    std::printf ("%s %g\n", engine->activeKernels().name, static_cast<double> (sink));
    return 0;
}
