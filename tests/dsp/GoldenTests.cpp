// Short renders of every mode, wave and control, stored as fixtures (raw little-endian
// float pairs). The engine must keep reproducing them, so that later optimisation cannot
// change the sound unnoticed. TESS_WRITE_GOLDEN=1 writes them anew from the plain
// transcription of the arithmetic (only when the sound is meant to change).

#include "EngineRig.h"
#include "reference/ReferenceEngine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

using namespace tessdsp;

namespace
{
// Renders one fixed two-channel test signal under each row of a settings table and compares the
// result, sample by sample, with the file named after that row. The render helper is a template,
// so the reference that writes the files and the engine that is checked get the same input, block
// sizes and setting changes. A write run stores and moves on; a normal run loads, renders,
// compares, and then checks that the stored signal differs from the dry input.
struct Golden
{
    // Names the fixture file as well as the failure trace, so it must be unique: two rows with one
    // name would share a file.
    const char* name;
    std::vector<std::pair<params::Index, float>> settings;
    std::vector<std::pair<params::Index, float>> laterSettings; // applied halfway
    // Must be positive, since the render loop advances by it. Rows that leave it out get 256.
    int blockSize = 256;
};

const std::vector<Golden>& goldens()
{
    using namespace params;
    // Built once on the first call and kept until the program ends, so the returned reference
    // stays valid.
    static const std::vector<Golden> list {
        { "chorus", { { mode, chorus }, { rate, 6.0f } }, {} },
        { "chorus-feedback-triangle", { { mode, chorus }, { rate, 4.0f }, { feedback, -70 }, { wave, 1 }, { stereo, 100 } }, {} },
        { "flanger-deep", { { mode, flanger }, { rate, 6.0f }, { depth, 100 } }, {} },
        { "flanger-feedback-square", { { mode, flanger }, { rate, 3.0f }, { feedback, 90 }, { wave, 2 } }, {}, 100 },
        { "phaser", { { mode, phaser }, { rate, 6.0f } }, {} },
        { "phaser-feedback-ramp", { { mode, phaser }, { rate, 5.0f }, { feedback, -90 }, { depth, 100 }, { wave, 3 } }, {} },
        { "tremolo-square", { { mode, tremolo }, { rate, 9.0f }, { depth, 100 }, { wave, 2 } }, {} },
        { "autopan-triangle", { { mode, autoPan }, { rate, 8.0f }, { depth, 100 }, { wave, 1 } }, {} },
        { "vibrato", { { mode, vibrato }, { rate, 6.0f }, { depth, 100 } }, {}, 64 },
        { "tone-dark-chorus", { { mode, chorus }, { rate, 5.0f }, { tone, -100 } }, {} },
        { "tone-bright-flanger", { { mode, flanger }, { rate, 5.0f }, { tone, 70 } }, {} },
        { "mix-and-output", { { mode, chorus }, { rate, 5.0f }, { mix, 100 }, { out, -6.0f } }, { { mix, 0 }, { out, 6.0f } } },
        { "automation-and-mode-change", { { mode, flanger }, { rate, 5.0f }, { feedback, 50 } },
          { { mode, phaser }, { depth, 100 }, { feedback, -40 } }, 128 },
    };
    return list;
}

constexpr int kFrames = 2048;

std::vector<float> input (int channel)
{
    std::vector<float> signal (kFrames);
    // The seeds are 40 for the left channel and 41 for the right. They must stay fixed, because
    // the fixtures depend on this exact input.
    const auto hiss = noise (kFrames, static_cast<unsigned> (40 + channel), 0.1f);
    float smooth = 0.0f;
    for (int i = 0; i < kFrames; ++i)
    {
        // One-pole low-pass that moves 0.3 of the way to the new value: for a steady 0.1 it gives
        // 0.03, then 0.051.
        smooth += 0.3f * (hiss[static_cast<size_t> (i)] - smooth);
        const double t = i / 48000.0;
        // The lower tone is 220 Hz on the left and 330 Hz on the right, so swapped channels would
        // show up in the comparison.
        signal[static_cast<size_t> (i)] = static_cast<float> (0.35 * std::sin (2.0 * M_PI * (220.0 + 110.0 * channel) * t)
                                                              + 0.2 * std::sin (2.0 * M_PI * 1870.0 * t)) + smooth;
    }
    return signal;
}

template <typename Engine>
std::vector<float> render (Engine& engine, const Golden& g)
{
    auto raw = params::defaults();
    for (const auto& [index, value] : g.settings)
        raw[static_cast<size_t> (index)] = value;
    // The row's settings are already in place here, so the first block starts from them and not
    // from the defaults.
    engine.prepare (48000.0, raw);
    auto left = input (0), right = input (1);
    for (int start = 0; start < kFrames; start += g.blockSize)
    {
        // Changes take effect only at a block start: blocks of 256 or 128 hit frame 1024 exactly,
        // while blocks of 100 would wait until 1100. Later blocks write the same values again,
        // which changes nothing.
        if (start >= kFrames / 2)
            for (const auto& [index, value] : g.laterSettings)
                raw[static_cast<size_t> (index)] = value;
        // The last block may be short: with blocks of 100, twenty cover 2000 frames and the last
        // has 48.
        const int n = std::min (g.blockSize, kFrames - start);
        engine.process (left.data() + start, right.data() + start, n, raw, nullptr);
    }
    // Frame i ends up at 2i (left) and 2i + 1 (right), the layout of the fixture files.
    std::vector<float> interleaved;
    for (int i = 0; i < kFrames; ++i)
    {
        interleaved.push_back (left[static_cast<size_t> (i)]);
        interleaved.push_back (right[static_cast<size_t> (i)]);
    }
    return interleaved;
}

std::string pathOf (const Golden& g) { return std::string (TESS_TEST_DATA_DIR) + "/golden/" + g.name + ".f32"; }
} // namespace

TEST (Golden, RendersMatchTheStoredFixtures)
{
    // Only the presence of the variable counts, so even a value of 0 switches writing on.
    const bool write = std::getenv ("TESS_WRITE_GOLDEN") != nullptr;
    for (const auto& g : goldens())
    {
        SCOPED_TRACE (g.name);
        if (write)
        {
            reference::ReferenceEngine<> reference;
            const auto data = render (reference, g);
            std::ofstream out (pathOf (g), std::ios::binary);
            out.write (reinterpret_cast<const char*> (data.data()), static_cast<std::streamsize> (data.size() * sizeof (float)));
            // A write run compares nothing; the new files are tested by the next run without the
            // variable.
            continue;
        }

        std::ifstream in (pathOf (g), std::ios::binary);
        ASSERT_TRUE (in.good()) << "missing fixture " << pathOf (g);
        std::vector<float> stored (2 * kFrames);
        in.read (reinterpret_cast<char*> (stored.data()), static_cast<std::streamsize> (stored.size() * sizeof (float)));
        // A complete fixture is 2 x 2048 floats, or 16384 bytes; a truncated one stops the test
        // here.
        ASSERT_EQ (in.gcount(), static_cast<std::streamsize> (stored.size() * sizeof (float)));

        // A new rig for each row keeps delay lines and LFO phase from carrying over into the next
        // render.
        EngineRig rig;
        const auto rendered = render (*rig.engine, g);
        float worst = 0.0f;
        for (size_t i = 0; i < stored.size(); ++i)
            worst = std::max (worst, std::abs (rendered[i] - stored[i]));
        // An absolute limit, about 100 dB below full scale, leaves room for rounding differences
        // between the two implementations.
        EXPECT_LE (worst, 1.0e-5f);

        // The renders are not trivial: the effect changed the signal.
        const auto dry = input (0);
        // Uses the left channel only, hence the even indices into the interleaved data.
        float change = 0.0f;
        for (int i = 0; i < kFrames; ++i)
            change = std::max (change, std::abs (stored[2 * static_cast<size_t> (i)] - dry[static_cast<size_t> (i)]));
        EXPECT_GT (change, 0.01f);
    }
}
