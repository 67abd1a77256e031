#pragma once

#include "Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tess
{
// The family's look-and-feel. It draws knobs, button backgrounds, the power button's
// caption and combo-box bodies itself and leaves everything else to LookAndFeel_V4 with
// the palette installed as its colour scheme.
//
// Two component properties steer the button drawing; only their presence counts:
// "tessFlat" selects the flat background, "tessPower" the power symbol before the text.
class Look : public juce::LookAndFeel_V4
{
public:
    Look();
    ~Look() override;

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;
    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox& box) override;
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

    // Where the parts of a knob drawn into (x, y, width, height) go.
    struct KnobGeometry
    {
        juce::Rectangle<float> bounds; // the area less a 6 px margin
        float size = 0.0f;             // the bounds' smaller side
        juce::Point<float> centre;
        float bodyRadius = 0.0f;
        float glowRadius = 0.0f; // the drop shadow, centred 3.5 px below the body
        float arcRadius = 0.0f;  // track and value arc
        float rim = 0.0f;        // the lit ring between body edge and cap
        float capRadius = 0.0f;
    };

    static KnobGeometry knobGeometry (int x, int y, int width, int height);

    // The pointer at angle 0 (straight up), relative to the knob's centre: the rounded
    // rectangle that is filled in cream. The shadow under it is slightly larger.
    static juce::Rectangle<float> pointerBounds (float capRadius);

    // The keyboard focus ring, filling area (the control's bounds with a small margin):
    // a thin rounded outline in the accent colour.
    static void drawFocusRing (juce::Graphics& g, juce::Rectangle<float> area);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Look)
};
} // namespace tess
