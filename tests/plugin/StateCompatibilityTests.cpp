// State blocks saved by version 1.0.0 of the plug-in, kept as fixtures: every later
// version must restore them to the same settings.

#include "PluginHelpers.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
// One fixture: the name of a saved block and the settings it must give back. Only values that
// differ from the defaults are listed, so "default.state" has an empty map.
struct Saved
{
    const char* file;
    std::map<params::Index, float> values; // the rest are at their defaults
};

// Values are in the parameters' own units, not normalised to 0..1. Whatever is not listed is taken
// from params::defaults(), so changing a default also changes what these rows expect.
const Saved kSaved[] {
    { "default.state", {} },
    { "chorus.state", { { params::depth, 64 }, { params::feedback, -33 }, { params::stereo, 80 } } },
    { "flanger.state", { { params::mode, tessdsp::flanger }, { params::depth, 90 }, { params::feedback, 75 }, { params::wave, 1 }, { params::rate, 0.25f } } },
    { "phaser.state", { { params::mode, tessdsp::phaser }, { params::depth, 40 }, { params::feedback, -60 }, { params::sync, 1 }, { params::note, 8 } } },
    { "tremolo.state", { { params::mode, tessdsp::tremolo }, { params::depth, 100 }, { params::wave, 2 }, { params::sync, 1 }, { params::note, 11 } } },
    { "auto-pan.state", { { params::mode, tessdsp::autoPan }, { params::depth, 75 }, { params::wave, 3 }, { params::rate, 2.5f } } },
    { "vibrato.state", { { params::mode, tessdsp::vibrato }, { params::depth, 55 }, { params::rate, 5.5f }, { params::tone, -20 } } },
    { "minimum.state", { { params::bypass, 1 }, { params::mode, tessdsp::vibrato }, { params::rate, 0.02f }, { params::note, 0 }, { params::depth, 0 },
                         { params::feedback, -90 }, { params::stereo, 0 }, { params::tone, -100 }, { params::mix, 0 }, { params::out, -24 } } },
    { "maximum.state", { { params::rate, 12 }, { params::sync, 1 }, { params::note, 12 }, { params::depth, 100 }, { params::feedback, 90 },
                         { params::wave, 3 }, { params::stereo, 100 }, { params::tone, 100 }, { params::mix, 100 }, { params::out, 12 } } },
};
} // namespace

TEST (StateCompatibility, SavedStatesRestoreTheirSettings)
{
    for (const auto& saved : kSaved)
    {
        SCOPED_TRACE (saved.file);
        juce::MemoryBlock block;
        // A missing fixture ends the whole test here, as the assertion returns from the test body.
        ASSERT_TRUE (juce::File (TESS_TEST_DATA_DIR).getChildFile ("states").getChildFile (saved.file).loadFileAsData (block));

        // Restored over settings that differ from every saved value.
        ModulationProcessor processor;
        // A parameter that the restore fails to touch would keep this value and show up below.
        // Without this step a missed parameter whose saved value is the default would go
        // unnoticed.
        for (const char* id : { "mode", "rate", "depth", "feedback", "tone", "out" })
            setParameter (processor, id, 7.0f);
        processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

        // Builds the full set of expected values: the defaults first, then the row's own values
        // over them.
        auto expected = params::defaults();
        for (const auto& [index, value] : saved.values)
            expected[static_cast<size_t> (index)] = value;
        const auto restored = snapshot (processor);
        // snapshot, params::defaults() and params::kTable must share one order, as a single index
        // is used for all three. The small tolerance allows for rounding of values such as 0.02.
        for (int i = 0; i < params::count; ++i)
            EXPECT_NEAR (restored[static_cast<size_t> (i)], expected[static_cast<size_t> (i)], 1.0e-4f)
                << params::kTable[static_cast<size_t> (i)].id;
    }
}
