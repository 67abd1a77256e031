/*
 * Turns the processor's values into the modulation screen's geometry, texts and colours. Each
 * function works from its arguments and constant tables and keeps no state, so no call order is
 * needed. The one tie is between the texts: description rewrites the separator that rateText puts
 * before the tempo.
 */
#include "ScreenModel.h"

#include "Parameters.h"
#include "dsp/Modes.h"
#include "tess/Palette.h"

#include <string_view>

namespace screen
{

Layout layoutFor (float width, float height)
{
    Layout layout;
    layout.panel = juce::Rectangle<float> (0.0f, 0.0f, width, height).reduced (10.0f, 6.0f);
    // Each removeFrom call shrinks inner, so the order of the cuts shapes the layout. At 400 by
    // 190, inner starts as 348 by 154; the header and gap leave a height of 126, and wave takes
    // 191.4 of the width.
    auto inner = layout.panel.reduced (16.0f, 12.0f);
    layout.header = inner.removeFromTop (20.0f);
    inner.removeFromTop (8.0f);
    layout.wave = inner.removeFromLeft (0.55f * inner.getWidth()).reduced (0.0f, 4.0f);
    layout.frame = inner.reduced (18.0f, 4.0f);
    layout.plot = layout.frame.reduced (14.0f, 12.0f);
    layout.plot.removeFromBottom (14.0f);
    return layout;
}

juce::String modeTitle (int modeIndex)
{
    const auto title = tessdsp::kModes[(size_t) juce::jlimit (0, tessdsp::kModeCount - 1, modeIndex)].screenTitle;
    return juce::String (title.data(), title.size());
}

juce::String rateText (bool synced, int noteIndex, float hostBpm, double rateHz)
{
    if (synced)
    {
        const auto& notes = params::kTable[params::note];
        const auto name = noteIndex >= 0 && noteIndex < notes.numChoices ? notes.choices[(size_t) noteIndex] : std::string_view();
        const juce::String note (name.data(), name.size());
        return note + "  @ " + juce::String (hostBpm, 1) + " BPM";
    }
    // The precision is picked before rounding, so 0.999 reads "1.00 Hz".
    return juce::String (rateHz, rateHz < 1.0 ? 2 : 1) + " Hz";
}

juce::String description (int modeIndex, const juce::String& rate, bool bypassed)
{
    const auto name = tessdsp::kModes[(size_t) juce::jlimit (0, tessdsp::kModeCount - 1, modeIndex)].name;
    return "Modulation display: " + juce::String (name.data(), name.size()) + ", " + rate.replace ("  @ ", " @ ")
           + (bypassed ? ", bypassed" : "");
}

float waveY (juce::Rectangle<float> box, float waveValue, float depth)
{
    // Screen y grows downwards, hence the minus: at depth 1 a wave value of 1 lies 45 % of the box
    // height above the centre.
    return box.getCentreY() + box.getHeight() * waveValue * -0.45f * (depth * 0.85f + 0.15f);
}

// At depth 0.5 a unit value of 0 gives 0.5, while 1 gives full gain at any depth.
float tremoloLevel (float unitValue, float depth) { return 1.0f - (1.0f - unitValue) * depth; }

float panPosition (float leftUnitValue, float depth) { return 0.5f + depth * 0.5f * (2.0f * leftUnitValue - 1.0f); }

juce::Colour panColour (float position) { return tess::kCyan.interpolatedWith (kViolet, position); }
} // namespace screen
