#include "EditorHelpers.h"
#include "ModEditor.h"
#include "PluginHelpers.h"
#include "ScreenModel.h"

#include <gtest/gtest.h>

TEST (Screen, LayoutNestsItsAreasAtEverySize)
{
    // At the screen's own size and at the window scales, and down to sizes too small to
    // draw in: the areas lie inside the panel, the panel inside the screen; the wave and
    // the mode picture sit side by side below the header, the plot inside its frame, and
    // no area has a negative size.
    const float widths[] { 780.0f, 663.0f, 585.0f, 300.0f, 60.0f, 20.0f, 0.0f };
    const float heights[] { 190.0f, 161.5f, 142.5f, 80.0f, 10.0f, 0.0f };
    for (const float width : widths)
        for (const float height : heights)
        {
            SCOPED_TRACE (juce::String (width) + " x " + juce::String (height));
            const auto l = screen::layoutFor (width, height);
            const juce::Rectangle<float> screenArea (width, height);
            for (const auto& area : { l.panel, l.header, l.wave, l.frame, l.plot })
            {
                EXPECT_GE (area.getWidth(), 0.0f);
                EXPECT_GE (area.getHeight(), 0.0f);
            }
            if (l.plot.isEmpty())
                continue;
            EXPECT_TRUE (screenArea.contains (l.panel));
            for (const auto& area : { l.header, l.wave, l.frame })
                EXPECT_TRUE (l.panel.contains (area));
            EXPECT_TRUE (l.frame.contains (l.plot));
            EXPECT_LE (l.header.getBottom(), l.wave.getY());
            EXPECT_LE (l.header.getBottom(), l.frame.getY());
            EXPECT_LE (l.wave.getRight(), l.frame.getX());
        }

    // The full-size screen gives the picture room to read: a wave box wider than the
    // picture's frame, and a plot most of the frame's height.
    const auto full = screen::layoutFor (780.0f, 190.0f);
    EXPECT_GT (full.wave.getWidth(), full.frame.getWidth());
    EXPECT_GT (full.plot.getHeight(), 0.6f * full.frame.getHeight());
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
