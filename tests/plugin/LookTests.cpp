#include "tess/Look.h"

#include <gtest/gtest.h>

namespace
{
constexpr float kStart = 1.2f * juce::MathConstants<float>::pi;
constexpr float kEnd = 2.8f * juce::MathConstants<float>::pi;

juce::Image knobImage (tess::Look& look, juce::Slider& slider, float position)
{
    juce::Image image (juce::Image::ARGB, 100, 100, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    look.drawRotarySlider (g, 0, 0, 100, 100, position, kStart, kEnd, slider);
    return image;
}

juce::Image buttonImage (juce::TextButton& button, bool down = false)
{
    juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    button.getLookAndFeel().drawButtonBackground (g, button, button.findColour (button.getToggleState()
                                                                                    ? juce::TextButton::buttonOnColourId
                                                                                    : juce::TextButton::buttonColourId),
                                                  false, down);
    return image;
}

bool sameColour (juce::Colour a, juce::Colour b, int tolerance = 2)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}

bool sameImage (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}
} // namespace

TEST (Look, ColourScheme)
{
    tess::Look look;
    const std::pair<int, juce::Colour> expected[] {
        { juce::Slider::textBoxTextColourId, tess::kCream },
        { juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack },
        { juce::Label::textColourId, tess::kCream },
        { juce::ComboBox::backgroundColourId, tess::kPanel },
        { juce::ComboBox::textColourId, tess::kCream },
        { juce::ComboBox::outlineColourId, juce::Colour (0x8019f0d8u) },
        { juce::ComboBox::arrowColourId, tess::kCyan },
        { juce::PopupMenu::backgroundColourId, tess::kPanel },
        { juce::PopupMenu::textColourId, tess::kCream },
        { juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0x4c19f0d8u) },
        { juce::TextButton::buttonColourId, tess::kPanel },
        { juce::TextButton::buttonOnColourId, tess::kCyan },
        { juce::TextButton::textColourOffId, tess::kCream },
        { juce::TextButton::textColourOnId, tess::kBg },
        { juce::ComboBox::buttonColourId, tess::kPanel },
    };
    for (const auto& [id, colour] : expected)
        EXPECT_EQ (look.findColour (id), colour) << std::hex << id;
}

TEST (Look, KnobGeometry)
{
    const auto k = tess::Look::knobGeometry (0, 0, 100, 100);
    EXPECT_EQ (k.bounds, juce::Rectangle<float> (6.0f, 6.0f, 88.0f, 88.0f));
    EXPECT_EQ (k.centre, juce::Point<float> (50.0f, 50.0f));
    EXPECT_FLOAT_EQ (k.bodyRadius, 33.0f);
    EXPECT_FLOAT_EQ (k.glowRadius, 41.0f);
    EXPECT_FLOAT_EQ (k.arcRadius, 41.0f);
    EXPECT_FLOAT_EQ (k.rim, 3.63f);
    EXPECT_FLOAT_EQ (k.capRadius, 29.37f);

    // At angle 0 the pointer runs from 3 px inside the cap's edge halfway to the centre.
    const auto pointer = tess::Look::pointerBounds (k.capRadius) + k.centre;
    EXPECT_FLOAT_EQ (pointer.getY(), 23.63f);
    EXPECT_FLOAT_EQ (pointer.getBottom(), 38.315f);
    EXPECT_FLOAT_EQ (pointer.getX(), 48.5f);
    EXPECT_FLOAT_EQ (pointer.getRight(), 51.5f);

    // A knob squeezed below its margins has no body rather than a negative one.
    const auto tiny = tess::Look::knobGeometry (0, 0, 20, 20);
    EXPECT_EQ (tiny.bodyRadius, 0.0f);
    EXPECT_EQ (tiny.capRadius, 0.0f);
}

TEST (Look, ValueArcColourComesOnlyFromTheKnobItself)
{
    tess::Look look;
    juce::Slider slider;
    const juce::Colour violet { 0xffc77dffu };
    const juce::Colour track = tess::kPanel.brighter (0.25f);

    // (91, 50) lies on the arc at 3 o'clock, inside the rotary range.
    EXPECT_TRUE (sameColour (knobImage (look, slider, 1.0f).getPixelAt (91, 50), tess::kCyan));
    EXPECT_TRUE (sameColour (knobImage (look, slider, 0.0f).getPixelAt (91, 50), track));

    look.setColour (juce::Slider::rotarySliderFillColourId, violet);
    EXPECT_TRUE (sameColour (knobImage (look, slider, 1.0f).getPixelAt (91, 50), tess::kCyan));

    slider.setColour (juce::Slider::rotarySliderFillColourId, violet);
    EXPECT_TRUE (sameColour (knobImage (look, slider, 1.0f).getPixelAt (91, 50), violet));

    // An empty value leaves no cap of the value arc at the start of the track.
    const auto empty = knobImage (look, slider, 0.0f);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_FALSE (sameColour (empty.getPixelAt (x, y), violet, 40)) << x << "," << y;
}

TEST (Look, DisabledKnobIsDrawnLikeAnEnabledOne)
{
    tess::Look look;
    juce::Component parent;
    juce::Slider slider;
    parent.addAndMakeVisible (slider);
    const auto enabled = knobImage (look, slider, 0.6f);
    parent.setEnabled (false);
    EXPECT_TRUE (sameImage (enabled, knobImage (look, slider, 0.6f)));
}

TEST (Look, ButtonBackgrounds)
{
    tess::Look look;
    juce::Component parent;
    juce::TextButton button;
    parent.setLookAndFeel (&look);
    parent.addAndMakeVisible (button);
    button.setBounds (0, 0, 100, 30);
    button.setColour (juce::TextButton::buttonOnColourId, tess::kBlue);
    button.setToggleState (true, juce::dontSendNotification);

    // Raised: a gradient, lighter at the top; pressed, it is reversed.
    auto raised = buttonImage (button);
    EXPECT_GT (raised.getPixelAt (50, 6).getBrightness(), raised.getPixelAt (50, 24).getBrightness());
    auto pressed = buttonImage (button, true);
    EXPECT_LT (pressed.getPixelAt (50, 6).getBrightness(), pressed.getPixelAt (50, 24).getBrightness());

    // Flat: one plain fill. The property counts by its presence, even when false.
    button.getProperties().set ("tessFlat", false);
    auto flat = buttonImage (button);
    EXPECT_EQ (flat.getPixelAt (50, 6), tess::kBlue);
    EXPECT_EQ (flat.getPixelAt (50, 24), tess::kBlue);

    // Disabled through its parent: the body at half alpha (the raised one over its shadow).
    parent.setEnabled (false);
    EXPECT_EQ (buttonImage (button).getPixelAt (50, 15).getAlpha(), 0x80);
    button.getProperties().remove ("tessFlat");
    EXPECT_EQ (raised.getPixelAt (50, 15).getAlpha(), 0xff);
    EXPECT_LT (buttonImage (button).getPixelAt (50, 15).getAlpha(), 0xc0);

    parent.setLookAndFeel (nullptr);
}

TEST (Look, PowerSymbolFollowsTheToggleState)
{
    tess::Look look;
    juce::TextButton button ("BYPASS");
    button.setLookAndFeel (&look);
    button.setBounds (0, 0, 98, 24);
    button.getProperties().set ("tessPower", true);

    auto symbolPixel = [&]
    {
        juce::Image image (juce::Image::ARGB, 98, 24, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        look.drawButtonText (g, button, false, false);
        // The ring's left edge: centre (15.5, 12.5), radius 6.5.
        return image.getPixelAt (9, 12);
    };

    const auto off = symbolPixel();
    EXPECT_GT (off.getAlpha(), 0x80);
    EXPECT_TRUE (sameColour (off.withAlpha ((juce::uint8) 255), tess::kCyan, 4));

    button.setToggleState (true, juce::dontSendNotification);
    const auto on = symbolPixel();
    EXPECT_TRUE (sameColour (on.withAlpha ((juce::uint8) 255), juce::Colours::white, 4));

    button.setLookAndFeel (nullptr);
}

TEST (Look, DisabledComboBoxDimsItsChevron)
{
    tess::Look look;
    juce::ComboBox box;
    box.setLookAndFeel (&look);
    box.setBounds (0, 0, 92, 26);

    auto chevronAlpha = [&]
    {
        juce::Image image (juce::Image::ARGB, 92, 26, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        look.drawComboBox (g, 92, 26, false, 0, 0, 0, 0, box);
        return image.getPixelAt (77, 14); // the chevron's tip at (width - 15, height / 2 + 2)
    };

    const auto enabled = chevronAlpha();
    box.setEnabled (false);
    const auto disabled = chevronAlpha();
    EXPECT_GT (enabled.getGreen() - disabled.getGreen(), 60);

    box.setLookAndFeel (nullptr);
}
