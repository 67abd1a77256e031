#include "EditorHelpers.h"
#include "ModEditor.h"
#include "PluginHelpers.h"
#include "ScreenModel.h"

#include <gtest/gtest.h>

TEST (Screen, LayoutOfTheProductsScreen)
{
    const auto layout = screen::layoutFor (780.0f, 190.0f);
    EXPECT_EQ (layout.panel, juce::Rectangle<float> (10.0f, 6.0f, 760.0f, 178.0f));
    EXPECT_EQ (layout.header, juce::Rectangle<float> (26.0f, 18.0f, 728.0f, 20.0f));
    EXPECT_EQ (layout.wave, juce::Rectangle<float> (26.0f, 50.0f, 400.4f, 118.0f));
    EXPECT_EQ (layout.frame, juce::Rectangle<float> (444.4f, 50.0f, 291.6f, 118.0f));
    EXPECT_EQ (layout.plot, juce::Rectangle<float> (458.4f, 62.0f, 263.6f, 80.0f));

    // Too small a screen gives empty rectangles, never negative ones.
    const auto tiny = screen::layoutFor (20.0f, 10.0f);
    EXPECT_EQ (tiny.plot.getWidth(), 0.0f);
    EXPECT_EQ (tiny.plot.getHeight(), 0.0f);
}

TEST (Screen, Texts)
{
    const std::tuple<bool, int, float, double, const char*> rates[] {
        { true, 6, 120.0f, 2.0, "1/4  @ 120.0 BPM" },
        { true, 13, 90.5f, 0.1, "  @ 90.5 BPM" }, // no name outside the table
        { false, 6, 120.0f, 0.8, "0.80 Hz" },
        { false, 6, 120.0f, 0.02, "0.02 Hz" },
        { false, 6, 120.0f, 1.0, "1.0 Hz" },
        { false, 6, 120.0f, 2.5, "2.5 Hz" },
    };
    for (const auto& [synced, note, bpm, hz, text] : rates)
        EXPECT_EQ (screen::rateText (synced, note, bpm, hz), text);

    EXPECT_EQ (screen::modeTitle (4), "AUTO-PAN");
    EXPECT_EQ (screen::modeTitle (-1), "CHORUS");
    EXPECT_EQ (screen::modeTitle (9), "VIBRATO");
}

TEST (Screen, PictureQuantities)
{
    // Tremolo: at depth 0 both bars are full whatever the LFO does; at full depth a bar
    // shows its channel's unit value.
    for (const float unit : { 0.0f, 0.3f, 1.0f })
    {
        EXPECT_EQ (screen::tremoloLevel (unit, 0.0f), 1.0f);
        EXPECT_FLOAT_EQ (screen::tremoloLevel (unit, 1.0f), unit);
    }

    // Auto-pan: centred at depth 0, swinging across the whole line at full depth, and
    // turning from cyan on the left to violet on the right.
    EXPECT_EQ (screen::panPosition (1.0f, 0.0f), 0.5f);
    EXPECT_EQ (screen::panPosition (1.0f, 1.0f), 1.0f);
    EXPECT_EQ (screen::panPosition (0.0f, 1.0f), 0.0f);
    EXPECT_EQ (screen::panPosition (0.0f, 0.5f), 0.25f);
    EXPECT_EQ (screen::panColour (1.0f), screen::kViolet);
    EXPECT_EQ (screen::panColour (0.0f), tess::kCyan);

    // At depth 0 the wave keeps 15 % of its full amplitude.
    const juce::Rectangle<float> box { 26.0f, 50.0f, 400.4f, 118.0f };
    EXPECT_FLOAT_EQ (screen::waveY (box, 1.0f, 0.0f), 109.0f - 118.0f * 0.45f * 0.15f);
    EXPECT_FLOAT_EQ (screen::waveY (box, -1.0f, 1.0f), 109.0f + 118.0f * 0.45f);
    EXPECT_EQ (screen::waveY (box, 0.0f, 0.7f), 109.0f);
}

namespace
{
juce::Image paintScreen (ModulationProcessor& processor)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    return render (*screenOf (*editor));
}
} // namespace

TEST (Screen, PaintsTheModePictures)
{
    ModulationProcessor processor;
    setParameter (processor, "mode", tessdsp::tremolo);
    setParameter (processor, "depth", 0.0f);
    processor.lfoPhaseLeft = 0.75f; // sine at its minimum: unit value 0
    processor.lfoPhaseRight = 0.75f;

    // Bars at (539.2, 62) and (607.2, 62), 34 x 80, both full at depth 0.
    auto image = paintScreen (processor);
    EXPECT_EQ (image.getPixelAt (556, 66), tess::kCyan);
    EXPECT_EQ (image.getPixelAt (624, 66), screen::kViolet);

    setParameter (processor, "depth", 100.0f);
    image = paintScreen (processor);
    EXPECT_NE (image.getPixelAt (556, 66), tess::kCyan);
    EXPECT_NE (image.getPixelAt (624, 66), screen::kViolet);

    // Auto-pan at full depth with the left LFO at its top: the dot at the right end, violet.
    setParameter (processor, "mode", tessdsp::autoPan);
    processor.lfoPhaseLeft = 0.25f;
    image = paintScreen (processor);
    EXPECT_EQ (image.getPixelAt (721, 102), screen::kViolet);
    EXPECT_NE (image.getPixelAt (590, 102), screen::kViolet);
}
