#include "ScreenModel.h"

#include "dsp/Modes.h"
#include "tess/Palette.h"

#include <array>

namespace screen
{
namespace
{
const std::array<const char*, 13> kNoteNames { "4/1", "2/1", "1/1", "1/2", "1/2T", "1/4.", "1/4",
                                               "1/4T", "1/8.", "1/8", "1/8T", "1/16", "1/32" };
} // namespace

Layout layoutFor (float width, float height)
{
    Layout layout;
    layout.panel = juce::Rectangle<float> (0.0f, 0.0f, width, height).reduced (10.0f, 6.0f);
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
        const juce::String note = noteIndex >= 0 && noteIndex < (int) kNoteNames.size() ? kNoteNames[(size_t) noteIndex] : "";
        return note + "  @ " + juce::String (hostBpm, 1) + " BPM";
    }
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
    return box.getCentreY() + box.getHeight() * waveValue * -0.45f * (depth * 0.85f + 0.15f);
}

float tremoloLevel (float unitValue, float depth) { return 1.0f - (1.0f - unitValue) * depth; }

float panPosition (float leftUnitValue, float depth) { return 0.5f + depth * 0.5f * (2.0f * leftUnitValue - 1.0f); }

juce::Colour panColour (float position) { return tess::kCyan.interpolatedWith (kViolet, position); }
} // namespace screen
