#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tess
{
// The panel's level meter: a bar in its own strip at the right edge, with a readout
// above and a caption below.
namespace meter
{
constexpr int kInset = 24;       // between the strip's edges and the bar, on both sides
constexpr int kTextSpace = 18;   // above the bar, for the readout
constexpr int kBottomSpace = 26; // below the bar, for the caption
// A falling level moves by kTake of its distance to the value per tick (kKeep + kTake = 1).
constexpr float kKeep = 0.8f;
constexpr float kTake = 0.2f;

// The bar's rectangle in a strip of the panel, given as the area right of and below the
// grid origin: the strip is the area's rightmost stripWidth pixels (or all of it).
juce::Rectangle<int> bounds (juce::Rectangle<int> area, int stripWidth);

// One tick of the ballistics: an instant rise, and a fall by a fifth of the distance.
// A negative value counts as 0.
float nextLevel (float level, float value);

// The area a tick repaints: the bar with its two texts.
juce::Rectangle<int> repaintArea (juce::Rectangle<int> bounds);

// What the meter shows, bar and texts.
struct Reading
{
    float level = 0.0f;
    float max = 1.0f;
    bool fromBottom = false;
    juce::String readout;
    juce::String caption;
};

// The readout and caption for a level: the default readout and the given caption,
// unless textSource is set, whose "readout\ncaption" (or just "readout") replaces them.
Reading reading (float level, float max, bool fromBottom, const juce::String& caption,
                 const std::function<juce::String()>& textSource);

void paint (juce::Graphics& g, juce::Rectangle<int> bounds, const Reading& reading);

// A component without a picture of its own that lies over the painted meter, so that
// screen readers find the meter: its title is the caption, its value the readout.
class AccessibleMeter : public juce::Component
{
public:
    explicit AccessibleMeter (std::function<Reading()> currentReading);

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    std::function<Reading()> currentReading;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AccessibleMeter)
};
} // namespace meter

// The meter's default readout, level - meterMax with one decimal and " dB": for a
// meter fed with decibels above a floor, this is the level in dB below full scale.
juce::String meterReadout (float level, float meterMax);
} // namespace tess
