/*
 * Exercises the look's colours, geometry and drawing, either by querying it or by calling its draw
 * methods directly on in-memory images and reading pixels back. No window opens and no component
 * paints itself, so effects that a component adds while painting, such as its own alpha, are
 * absent from the results. The image helpers render onto a transparent canvas with JUCE's software
 * renderer, and the comparison helpers judge single pixels or whole pictures. The contrast
 * functions ignore alpha, so a translucent surface has to be flattened before it reaches them.
 * Tests that attach the look to a component detach it before they end.
 */
#include "tess/Look.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace
{
// JUCE measures rotary angles clockwise from 12 o'clock, so the sweep runs from 216 to 504 degrees
// and position 0.5 points straight up at 2 pi. Within this range 3 o'clock is 2.5 pi, not 0.5 pi,
// which lies (2.5 - 1.2) / 1.6 = 0.8125 of the way along.
constexpr float kStart = 1.2f * juce::MathConstants<float>::pi;
constexpr float kEnd = 2.8f * juce::MathConstants<float>::pi;

// The position is the normalised 0 to 1 value handed straight to the look; the slider's own value
// plays no part, only its colours and state can.
juce::Image knobImage (tess::Look& look, juce::Slider& slider, float position)
{
    juce::Image image (juce::Image::ARGB, 100, 100, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    look.drawRotarySlider (g, 0, 0, 100, 100, position, kStart, kEnd, slider);
    return image;
}

// The fill colour is looked up through the button, so a colour set on the button itself wins over
// the look's. The look comes from the button too, possibly inherited from its parent, and the
// button needs a size before this is called.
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

// The channels are 8-bit but are subtracted as int, so a negative difference does not wrap. Alpha
// counts like the other channels, and the tolerance is inclusive: 100 against 102 passes by
// default, 103 does not.
bool sameColour (juce::Colour a, juce::Colour b, int tolerance = 2)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}

// The loop covers the size of the first image, so both have to be equally large, as the two 100 by
// 100 knob images are.
bool sameImage (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}
} // namespace

// Relative luminance and contrast ratio as the web's accessibility guidelines define them.
double luminance (juce::Colour c)
{
    auto linear = [] (juce::uint8 channel)
    {
        const double v = channel / 255.0;
        // Dark channels take the straight segment and the others the power curve: 10 / 255 = 0.039
        // is still on the straight part, 11 / 255 = 0.043 is not.
        return v <= 0.03928 ? v / 12.92 : std::pow ((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear (c.getRed()) + 0.7152 * linear (c.getGreen()) + 0.0722 * linear (c.getBlue());
}

// The lighter colour goes on top whatever the argument order, so the result runs from 1 for equal
// colours to 1.05 / 0.05 = 21 for white against black.
double contrast (juce::Colour a, juce::Colour b)
{
    const double la = luminance (a), lb = luminance (b);
    return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
}

TEST (Look, TextIsReadableOnWhatItIsDrawnOn)
{
    // Every text colour of the scheme against the surface it is drawn on (translucent
    // surfaces over the panel), at least the 4.5:1 contrast that small text needs.
    tess::Look look;
    auto colour = [&look] (int id) { return look.findColour (id); };
    // Contrast reads only red, green and blue, so a translucent surface is first blended onto what
    // lies beneath it; measured unblended, it would count as if it were opaque.
    auto over = [] (juce::Colour top, juce::Colour bottom) { return bottom.overlaidWith (top); };
    const std::tuple<const char*, juce::Colour, juce::Colour> pairs[] {
        { "label on the window", colour (juce::Label::textColourId), tess::kBg },
        { "knob value on the window", colour (juce::Slider::textBoxTextColourId),
          over (colour (juce::Slider::textBoxBackgroundColourId), tess::kBg) },
        { "combo box", colour (juce::ComboBox::textColourId), colour (juce::ComboBox::backgroundColourId) },
        { "menu", colour (juce::PopupMenu::textColourId), colour (juce::PopupMenu::backgroundColourId) },
        { "highlighted menu item", colour (juce::PopupMenu::highlightedTextColourId),
          over (colour (juce::PopupMenu::highlightedBackgroundColourId), colour (juce::PopupMenu::backgroundColourId)) },
        { "button off", colour (juce::TextButton::textColourOffId), colour (juce::TextButton::buttonColourId) },
        { "button on", colour (juce::TextButton::textColourOnId), colour (juce::TextButton::buttonOnColourId) },
    };
    for (const auto& [what, text, surface] : pairs)
        EXPECT_GE (contrast (text, surface), 4.5) << what << ": " << text.toDisplayString (true) << " on "
                                                  << surface.toDisplayString (true);
}

TEST (Look, SchemeUsesOnlyThePalette)
{
    // The framework draws with the family's palette: every colour it gives JUCE's own
    // drawing is a palette colour, perhaps translucent, or fully transparent.
    tess::Look look;
    const juce::Colour palette[] { tess::kBg, tess::kPanel, tess::kCyan, tess::kCream, tess::kBlue };
    const int ids[] { juce::Slider::textBoxTextColourId, juce::Slider::textBoxOutlineColourId, juce::Label::textColourId,
                      juce::ComboBox::backgroundColourId, juce::ComboBox::textColourId, juce::ComboBox::outlineColourId,
                      juce::ComboBox::arrowColourId, juce::ComboBox::buttonColourId, juce::PopupMenu::backgroundColourId,
                      juce::PopupMenu::textColourId, juce::PopupMenu::highlightedBackgroundColourId,
                      juce::TextButton::buttonColourId, juce::TextButton::buttonOnColourId,
                      juce::TextButton::textColourOffId, juce::TextButton::textColourOnId };
    for (const int id : ids)
    {
        const auto c = look.findColour (id);
        // Each palette colour is given the tested colour's alpha before the comparison, which
        // leaves only red, green and blue to differ. A fully transparent colour passes whatever
        // its other channels hold, since it draws nothing.
        const bool fromPalette = c.getAlpha() == 0
                                 || std::any_of (std::begin (palette), std::end (palette),
                                                 [c] (juce::Colour p) { return p.withAlpha (c.getAlpha()) == c; });
        EXPECT_TRUE (fromPalette) << std::hex << id << ": " << c.toDisplayString (true);
    }
}

TEST (Look, KnobGeometry)
{
    // The numbers hang together: a margin of 6 on each side leaves 88, whose half is 44. The glow
    // and arc radii are 3 less than that and the body radius 11 less. The cap is the body without
    // its rim, 33 - 3.63 = 29.37.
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

    // A fill colour set on the look must not reach the arc; only one set on the slider itself, as
    // below, replaces the cyan.
    look.setColour (juce::Slider::rotarySliderFillColourId, violet);
    EXPECT_TRUE (sameColour (knobImage (look, slider, 1.0f).getPixelAt (91, 50), tess::kCyan));

    slider.setColour (juce::Slider::rotarySliderFillColourId, violet);
    EXPECT_TRUE (sameColour (knobImage (look, slider, 1.0f).getPixelAt (91, 50), violet));

    // An empty value leaves no cap of the value arc at the start of the track.
    const auto empty = knobImage (look, slider, 0.0f);
    // The wide tolerance of 40 also catches edge pixels where violet is blended slightly with its
    // surroundings. The assertion ends the test at the first hit instead of reporting up to 10,000
    // pixels.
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
    // A JUCE component counts as disabled when its parent is, so the slider is disabled without
    // being touched. Dimming is left to the component's alpha, which the product editor's tests
    // check; a second dimming in the drawing would add to it.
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
    // Rows 6 and 24 lie equally far from the middle of the 30 px height, so their order shows the
    // direction of the gradient.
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
    // Setting the property to another value would keep the button flat, so it is removed to get
    // the raised body back. The earlier raised picture, drawn while enabled, is the opaque
    // reference; the shadow showing through lifts the disabled alpha above one half, hence a limit
    // rather than an exact value.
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

    // Only the text layer is drawn, on a transparent image, so the pixel's alpha is the symbol's
    // own coverage.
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
    // The ring's edge is antialiased, so coverage is checked separately and alpha is then forced
    // to opaque to compare the hue alone. The tolerance allows for rounding in the stored
    // premultiplied pixel.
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

    // Returns the whole colour of the pixel, not just its alpha. With a 92 by 26 box the tip is at
    // (77, 15), and row 14 is the one that ends there.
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
    // The difference is a signed int, so the enabled chevron has to be the brighter one, by more
    // than 60 of 255 in green.
    EXPECT_GT (enabled.getGreen() - disabled.getGreen(), 60);

    box.setLookAndFeel (nullptr);
}
