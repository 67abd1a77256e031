/*
 * Paints buttons, combo boxes, rotary knobs and the focus ring with JUCE vector drawing. The
 * constructor stores default colours, which the button and combo-box code looks up through the
 * component, so a colour set on one component wins. Knob painting takes its measurements from
 * knobGeometry() and pointerBounds(), then lays its parts over each other from the shadow up to
 * the pointer. The paint methods keep no state between calls: what they draw follows from their
 * arguments and the component.
 */
#include "Look.h"

namespace tess
{
namespace
{
// Knob body and cap gradients: light from the top left on a dark, slightly blue metal.
const juce::Colour kBodyTop { 0xff4a546cu };
const juce::Colour kBodyBottom { 0xff07090du };
const juce::Colour kCapLight { 0xff353d52u };
const juce::Colour kCapMiddle { 0xff1c2130u };
const juce::Colour kCapDark { 0xff10131cu };

// Both knob arcs use this width, and the repaint test in drawRotarySlider() adds half of it for
// the part of the stroke outside the arc radius.
constexpr float kArcThickness = 5.0f;

// A rectangle from float coordinates whose size never goes below zero.
juce::Rectangle<float> sizedRect (float x, float y, float width, float height)
{
    return { x, y, juce::jmax (0.0f, width), juce::jmax (0.0f, height) };
}

// Angles are in radians, clockwise from straight up, as Path::addCentredArc() takes them.
void strokeArc (juce::Graphics& g, juce::Point<float> centre, float radius, float from, float to,
                const juce::PathStrokeType& stroke)
{
    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
    g.strokePath (arc, stroke);
}

void drawFlatBackground (juce::Graphics& g, juce::Button& button, juce::Colour colour, bool highlighted, bool down)
{
    // Pressed wins over highlighted when both are set.
    if (highlighted || down)
        colour = colour.brighter (down ? 0.12f : 0.06f);

    // The 0.75 px inset keeps the outline, which reaches 0.35 px beyond this rectangle, inside the
    // button. A 100 by 30 button gives 98.5 by 28.5.
    const auto area = sizedRect (0.75f, 0.75f, (float) button.getWidth() - 1.5f, (float) button.getHeight() - 1.5f);
    g.setColour (colour);
    g.fillRoundedRectangle (area, 6.0f);
    g.setColour (button.getToggleState() ? juce::Colours::white.withAlpha (0.35f) : kCream.withAlpha (0.32f));
    g.drawRoundedRectangle (area, 6.0f, 0.7f);
}

void drawRaisedBackground (juce::Graphics& g, juce::Button& button, juce::Colour colour, bool highlighted, bool down)
{
    const auto width = (float) button.getWidth();
    const auto bodyWidth = juce::jmax (0.0f, width - 1.0f);
    // The 2 px taken off the height make room for the shadow: on a 30 px button the body ends at
    // 28.5 and the shadow, 1 px lower, at 29.5.
    const auto bodyHeight = juce::jmax (0.0f, (float) button.getHeight() - 2.0f);
    // The corner is at most half the body height, so a 10 px button with an 8 px body gets 4
    // instead of 6.
    const auto corner = juce::jmin (bodyHeight * 0.5f, 6.0f);
    const auto top = down ? 1.0f : 0.5f;
    const juce::Rectangle<float> body { 0.5f, top, bodyWidth, bodyHeight };
    const bool on = button.getToggleState();

    if (highlighted && ! down)
        colour = colour.brighter (0.08f);

    const auto light = colour.brighter (on ? 0.14f : 0.13f);
    const auto dark = colour.darker (on ? 0.14f : 0.2f);

    // A pressed button sits on its shadow: no shadow, no highlight, and the body
    // moves half a pixel down with its gradient reversed.
    if (! down)
    {
        g.setColour (juce::Colours::black.withAlpha (0.38f));
        g.fillRoundedRectangle (body.withY (1.5f), corner);
    }

    g.setGradientFill (juce::ColourGradient::vertical (down ? dark : light, top, down ? light : dark, top + bodyHeight));
    g.fillRoundedRectangle (body, corner);

    if (! down)
    {
        // The clip leaves just the top strip of the rounded outline, at most 6 px high, so the
        // highlight appears along the upper edge alone. The saved state ends with this block, and
        // the outline below is drawn without the clip.
        const juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (0, 0, juce::roundToInt (width - 1.0f), juce::roundToInt (juce::jmax (corner, 2.0f)));
        g.setColour (juce::Colours::white.withAlpha (on ? 0.22f : 0.07f));
        g.drawRoundedRectangle (sizedRect (1.1f, 1.1f, width - 2.2f, bodyHeight - 1.2f), corner, 1.0f);
    }

    // A lit button is outlined by its own colour: the outline would only dull it.
    auto outline = button.findColour (juce::ComboBox::outlineColourId);
    // The cast picks the 8-bit overload of withAlpha(); a plain 0 would be ambiguous between that
    // one and the float one.
    if (on)
        outline = outline.withAlpha ((juce::uint8) 0);
    g.setColour (outline);
    g.drawRoundedRectangle (body, corner, 1.0f);
}
} // namespace

Look::Look()
{
    // These replace the defaults that the base constructor has already set, and IDs not named here
    // keep the base values. Calling setColourScheme() later would set the defaults again and
    // overwrite these.
    setColour (juce::Slider::textBoxTextColourId, kCream);
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    setColour (juce::Label::textColourId, kCream);
    setColour (juce::ComboBox::backgroundColourId, kPanel);
    setColour (juce::ComboBox::textColourId, kCream);
    setColour (juce::ComboBox::outlineColourId, kCyan.withAlpha (0.5f));
    setColour (juce::ComboBox::arrowColourId, kCyan);
    setColour (juce::PopupMenu::backgroundColourId, kPanel);
    setColour (juce::PopupMenu::textColourId, kCream);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, kCyan.withAlpha (0.3f));
    setColour (juce::TextButton::buttonColourId, kPanel);
    setColour (juce::TextButton::buttonOnColourId, kCyan);
    setColour (juce::TextButton::textColourOffId, kCream);
    setColour (juce::TextButton::textColourOnId, kBg);
    setColour (juce::ComboBox::buttonColourId, kPanel);
}

Look::~Look() = default;

void Look::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                 bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    auto colour = backgroundColour;
    // Multiplying keeps a translucent colour in proportion: alpha 0.8 becomes 0.4. The fill alone
    // fades; outline and shadow keep their strength.
    if (! button.isEnabled())
        colour = colour.withMultipliedAlpha (0.5f);

    if (button.getProperties().contains ("tessFlat"))
        drawFlatBackground (g, button, colour, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
    else
        drawRaisedBackground (g, button, colour, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
}

void Look::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown)
{
    if (! button.getProperties().contains ("tessPower"))
    {
        LookAndFeel_V4::drawButtonText (g, button, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
        return;
    }

    const auto width = (float) button.getWidth();
    const auto height = (float) button.getHeight();
    const bool on = button.getToggleState();

    // The power symbol: a ring open at the top with a stem through the gap.
    const auto symbolSize = juce::jmin (height - 10.0f, 13.0f);
    // On a 30 px high button the symbol is 13 px wide, its radius 6.5 and its centre (15.5, 15.5).
    // A 20 px high button gets a 10 px symbol, and the left edge of the ring stays at 9.
    const auto radius = symbolSize / 2.0f;
    const juce::Point<float> centre { 9.0f + radius, height / 2.0f + 0.5f };

    g.setColour (on ? juce::Colours::white : kCyan);
    // The end angle is a full turn less 0.62, so the gap of 1.24 radians is centred on the top,
    // where the stem passes through.
    strokeArc (g, centre, radius, 0.62f, 5.6631856f,
               juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.drawLine (centre.x, centre.y - radius - 1.5f, centre.x, centre.y - 0.5f, 1.6f);

    g.setColour (button.findColour (on ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId));
    g.setFont (getTextButtonFont (button, button.getHeight()));
    // The ring ends at symbolSize + 9, which leaves 3 px before the text area. With a 13 px symbol
    // and a 90 px wide button the text gets 60 px from x = 25.
    const auto textLeft = symbolSize + 12.0f;
    g.drawText (button.getButtonText(), sizedRect (textLeft, 0.0f, width - 5.0f - textLeft, height),
                juce::Justification::centred, true);
}

void Look::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    const auto w = (float) width;
    const auto h = (float) height;
    // The box's button rectangle is ignored; body and chevron are placed from the width and height
    // alone.
    const auto area = sizedRect (0.75f, 0.75f, w - 1.5f, h - 1.5f);

    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (area, 5.0f);
    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle (area, 5.0f, 0.7f);

    juce::Path chevron;
    // The chevron keeps a fixed distance from the right edge. In a 100 by 24 box it runs through
    // (81, 10), (85, 14) and (89, 10).
    chevron.startNewSubPath (w - 19.0f, h / 2.0f - 2.0f);
    chevron.lineTo (w - 15.0f, h / 2.0f + 2.0f);
    chevron.lineTo (w - 11.0f, h / 2.0f - 2.0f);
    // The arrow is the one part here that shows a disabled box; withAlpha() replaces the alpha of
    // the looked-up colour instead of scaling it.
    g.setColour (box.findColour (juce::ComboBox::arrowColourId).withAlpha (box.isEnabled() ? 0.9f : 0.2f));
    g.strokePath (chevron, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

Look::KnobGeometry Look::knobGeometry (int x, int y, int width, int height)
{
    // A 100 by 100 area at the origin gives size 88, centre (50, 50), body radius 33, glow and arc
    // radius 41, rim 3.63 and cap radius 29.37. The arc's outer edge is then at 43.5, just inside
    // the bounds' half size of 44.
    KnobGeometry k;
    k.bounds = juce::Rectangle<int> (x, y, width, height).toFloat().reduced (6.0f);
    k.size = juce::jmin (k.bounds.getWidth(), k.bounds.getHeight());
    k.centre = k.bounds.getCentre();
    // 22 px of the size are left for the arc and the shadow around the body; a knob
    // squeezed below that has no body at all.
    k.bodyRadius = juce::jmax (0.0f, (k.size - 22.0f) * 0.5f);
    // The added 8 px also keep this above zero without a body, which matters because the shadow
    // code divides by it.
    k.glowRadius = k.bodyRadius + 8.0f;
    k.arcRadius = k.size * 0.5f - 3.0f;
    // The rim is 11 % of the body radius but at least 2 px, so for a size of 26 or less the cap
    // radius is 0.
    k.rim = juce::jmax (0.11f * k.bodyRadius, 2.0f);
    k.capRadius = juce::jmax (2.0f * k.bodyRadius - 2.0f * k.rim, 0.0f) / 2.0f;
    return k;
}

// The pointer starts 3 px inside the cap's edge and runs inwards for half the cap radius. For a
// radius of 20 it spans y from -17 to -7.
juce::Rectangle<float> Look::pointerBounds (float capRadius) { return { -1.5f, 3.0f - capRadius, 3.0f, capRadius / 2.0f }; }

void Look::drawFocusRing (juce::Graphics& g, juce::Rectangle<float> area)
{
    constexpr float thickness = 1.5f;
    g.setColour (kCyan);
    // A stroke is centred on its path. Pulling the path in by half the thickness puts the outer
    // edge exactly on the edge of area, so FocusRing, which passes its own bounds, does not clip
    // it.
    g.drawRoundedRectangle (area.reduced (thickness / 2.0f), 6.0f, thickness);
}

void Look::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                             float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    const auto k = knobGeometry (x, y, width, height);
    const auto cx = k.centre.x;
    const auto cy = k.centre.y;
    const auto r = k.bodyRadius;
    const auto q = k.capRadius;

    // Nothing to draw when the area being repainted misses the knob: the level meter's
    // area, repainted many times a second, overlaps the edge of a knob's cell.
    const auto reach = juce::jmax (k.arcRadius + kArcThickness * 0.5f, k.glowRadius + 3.5f) + 1.0f;
    // The reach covers the arc's stroke and the shadow with its 3.5 px offset, plus 1 px. For the
    // 100 by 100 knob it is 45.5, so a square of 91 px is tested.
    if (! g.clipRegionIntersects (juce::Rectangle<float> (2.0f * reach, 2.0f * reach).withCentre (k.centre).getSmallestIntegerContainer()))
        return;

    // Drop shadow, offset downwards as if lit from above.
    {
        const auto shadowY = cy + 3.5f;
        juce::ColourGradient shadow (juce::Colours::black.withAlpha (0.6f), cx, shadowY, juce::Colours::transparentBlack,
                                     cx + k.glowRadius, shadowY, true);
        // This stop lies just inside the body's edge, at 0.92 × 33 / 41 = 0.74 for a body radius
        // of 33. The shadow is therefore still at 0.45 where it emerges from under the body and
        // fades out over the rest.
        shadow.addColour (juce::jlimit (0.0, 1.0, (double) (0.92f * r / k.glowRadius)),
                          juce::Colours::black.withAlpha (0.45f));
        g.setGradientFill (shadow);
        g.fillEllipse (cx - k.glowRadius, shadowY - k.glowRadius, 2.0f * k.glowRadius, 2.0f * k.glowRadius);
    }

    const juce::PathStrokeType arcStroke (kArcThickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    g.setColour (kPanel.brighter (0.25f));
    // The track covers the full range and must come first, since the value arc is painted over its
    // beginning.
    strokeArc (g, k.centre, k.arcRadius, rotaryStartAngle, rotaryEndAngle, arcStroke);

    // Only a colour set on the knob itself counts: the product marks single knobs this
    // way, and a colour on the look must not repaint every knob.
    const auto angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    g.setColour (slider.isColourSpecified (juce::Slider::rotarySliderFillColourId)
                     ? slider.findColour (juce::Slider::rotarySliderFillColourId)
                     : kCyan);
    // With JUCE's default rotary angles of 1.2π and 2.8π, a position of 0.5 ends the arc at 2π,
    // straight up. The pointer below turns by the same angle and so stays at the arc's end.
    strokeArc (g, k.centre, k.arcRadius, rotaryStartAngle, angle, arcStroke);

    g.setGradientFill (juce::ColourGradient (kBodyTop, cx, cy - r, kBodyBottom, cx, cy + r, false));
    g.fillEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r);

    // Without a cap radius the two gradient points below would coincide and there would be nothing
    // to fill.
    if (q > 0.0f)
    {
        // The gradient is radial, with its light centre up and to the left of the cap's. Its end
        // lies about 1.84 cap radii away, beyond the farthest point of the cap at about 1.68, so
        // the shading changes across the whole cap.
        juce::ColourGradient cap (kCapLight, cx - 0.4f * q, cy - 0.55f * q, kCapDark, cx + 0.5f * q, cy + 1.05f * q, true);
        cap.addColour (0.55, kCapMiddle);
        g.setGradientFill (cap);
        g.fillEllipse (cx - r + k.rim, cy - r + k.rim, 2.0f * q, 2.0f * q);
    }

    const juce::PathStrokeType rimStroke (1.2f);
    g.setColour (juce::Colours::white.withAlpha (0.16f));
    // The light arc is centred on the top and the dark one on the bottom, reaching from π - 1.1 to
    // π + 1.1. At 0.8 px inside the cap radius, the 1.2 px stroke ends 0.2 px short of the cap's
    // edge.
    strokeArc (g, k.centre, q - 0.8f, -1.25f, 1.25f, rimStroke);
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    strokeArc (g, k.centre, q - 0.8f, 2.0415926f, 4.2415929f, rimStroke);

    // Pointer and shadow are built around the origin, pointing up. The rotation has to come before
    // the translation, or they would swing around the component's corner instead of the knob's
    // centre.
    const auto toKnob = juce::AffineTransform::rotation (angle).translated (cx, cy);
    juce::Path pointerShadow;
    // This reaches 1 px beyond the pointer at both ends and 1.1 px at each side, so a dark edge
    // stays visible once the pointer is filled on top.
    pointerShadow.addRoundedRectangle (-2.6f, 2.0f - q, 5.2f, q / 2.0f + 2.0f, 2.6f);
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.fillPath (pointerShadow, toKnob);

    juce::Path pointer;
    pointer.addRoundedRectangle (pointerBounds (q), 1.5f);
    g.setColour (kCream);
    g.fillPath (pointer, toKnob);
}
} // namespace tess
