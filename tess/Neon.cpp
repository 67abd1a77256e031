/*
 * Paints a backdrop from gradients and wavy strands, back to front: glows, a fade to the
 * background colour along the bottom, two strand bundles, then a dark halo. The order matters,
 * since each layer covers or tints those before it. strandPoint holds the whole geometry of a
 * bundle, and paintBundle samples it for both the ribbons and the strands, so their edges follow
 * the same curves. No state is kept between calls.
 */
#include "Neon.h"

#include "Palette.h"

#include <cmath>

namespace tess::neon
{
namespace
{
const juce::Colour kViolet { 0xffb45cffu };

constexpr int kRibbonSteps = 120;
constexpr int kStrandSteps = 160;

// A radial gradient that drops to 30 % of alpha at half the radius and to nothing at the full
// radius. Pixels further out keep the transparent end colour, so filling the whole area adds
// nothing there.
void glow (juce::Graphics& g, juce::Rectangle<float> area, float cx, float cy, float radius, juce::Colour colour,
           float alpha)
{
    juce::ColourGradient gradient (colour.withAlpha (alpha), cx, cy, colour.withAlpha (0.0f), cx + radius, cy, true);
    gradient.addColour (0.5, colour.withAlpha (alpha * 0.3f));
    g.setGradientFill (gradient);
    g.fillRect (area);
}

juce::ColourGradient strandGradient (const StrandBundle& bundle, bool accent)
{
    // The factors below reach 1.0, so brightness must stay within 0 to 1 for the alphas to be
    // valid.
    const auto e = bundle.brightness;
    juce::ColourGradient gradient (kCyan.withAlpha ((accent ? 0.9f : 0.45f) * e), bundle.p1,
                                   kViolet.withAlpha ((accent ? 1.0f : 0.6f) * e), bundle.p2, false);
    gradient.addColour (0.45, kViolet.interpolatedWith (kCyan, 0.35f).withAlpha ((accent ? 1.0f : 0.5f) * e));
    return gradient;
}

void paintBundle (juce::Graphics& g, const StrandBundle& bundle)
{
    const auto e = bundle.brightness;

    // Translucent ribbons between neighbouring strands: 0-1, 2-3, 4-5.
    for (int k = 0; k + 1 < bundle.strands; k += 2)
    {
        // The outline runs along strand k to p2 and back along strand k + 1. With an odd number of
        // strands the last one gets no ribbon.
        juce::Path ribbon;
        ribbon.startNewSubPath (strandPoint (bundle, k, 0.0f));
        for (int j = 1; j <= kRibbonSteps; ++j)
            ribbon.lineTo (strandPoint (bundle, k, (float) j / (float) kRibbonSteps));
        for (int j = kRibbonSteps; j >= 0; --j)
            ribbon.lineTo (strandPoint (bundle, k + 1, (float) j / (float) kRibbonSteps));
        ribbon.closeSubPath();

        g.setGradientFill (juce::ColourGradient (kCyan.withAlpha (0.10f * e), bundle.p1, kViolet.withAlpha (0.16f * e),
                                                 bundle.p2, false));
        g.fillPath (ribbon);
    }

    for (int k = 0; k < bundle.strands; ++k)
    {
        juce::Path strand;
        strand.startNewSubPath (strandPoint (bundle, k, 0.0f));
        for (int j = 1; j <= kStrandSteps; ++j)
            strand.lineTo (strandPoint (bundle, k, (float) j / (float) kStrandSteps));

        // Strands 0 and 3 are the bright ones, with a soft glow under them.
        const bool accent = k == 0 || k == 3;
        auto gradient = strandGradient (bundle, accent);
        if (accent)
        {
            // The glow is the same gradient with each stop at 16 % of its alpha, stroked wider and
            // before the thin line so that it stays underneath.
            auto soft = gradient;
            for (int i = 0; i < soft.getNumColours(); ++i)
                soft.setColour (i, soft.getColour (i).withMultipliedAlpha (0.16f));
            g.setGradientFill (soft);
            g.strokePath (strand, juce::PathStrokeType (5.0f));
        }
        g.setGradientFill (gradient);
        g.strokePath (strand, juce::PathStrokeType (accent ? 1.3f : 0.7f));
    }
}
} // namespace

juce::Point<float> strandPoint (const StrandBundle& bundle, int strand, float t)
{
    const auto direction = bundle.p2 - bundle.p1;
    // Coinciding ends give a zero direction; the clamp keeps the normal finite.
    const float length = juce::jmax (1.0f, std::hypot (direction.x, direction.y));
    // Perpendicular to the direction and of length 1 when the ends are at least 1 px apart, so
    // sideways is in pixels.
    const juce::Point<float> normal { -direction.y / length, direction.x / length };

    // Position across the bundle, 0 to 1. With 6 strands and a spread of 34, strand 0 gets offset
    // -17 and strand 5 gets 17. The test avoids dividing by zero for a single strand.
    const float s = bundle.strands > 1 ? (float) strand / (float) (bundle.strands - 1) : 0.0f;
    const float offset = (s - 0.5f) * bundle.spread;
    const float phase = 2.0f * s;

    // The envelope is 0 at both ends, so every strand meets the others at p1 and p2.
    const float envelope = std::pow (juce::jmax (0.0f, std::sin (juce::MathConstants<float>::pi * t)), 1.3f);
    // The first term varies the strand's own offset by up to 35 %; the second is the wave, shifted
    // by up to 0.9 radians across the bundle.
    const float sideways = offset * envelope * (1.0f + 0.35f * std::sin (5.0f * t + phase))
                           + bundle.amplitude * envelope
                                 * std::sin (juce::MathConstants<float>::twoPi * bundle.cycles * t + bundle.phase
                                             + 0.9f * s);
    return bundle.p1 + direction * t + normal * sideways;
}

void paintScene (juce::Graphics& g, juce::Rectangle<float> area)
{
    const float x = area.getX();
    const float y = area.getY();
    const float right = area.getRight();
    const float bottom = area.getBottom();

    glow (g, area, x - 40.0f, bottom - 125.0f, 200.0f, kCyan, 0.18f * 0.55f);
    glow (g, area, x + 30.0f, bottom - 35.0f, 230.0f, kViolet, 0.32f * 0.55f);
    glow (g, area, right - 90.0f, y - 40.0f, 250.0f, kViolet, 0.24f * 0.55f);
    glow (g, area, right - 300.0f, y - 60.0f, 200.0f, kCyan, 0.08f * 0.55f);

    // Reaches the full background colour 2 px above the bottom. Drawn before the bundles, so it
    // does not dim the strands that run through it.
    g.setGradientFill (juce::ColourGradient (kBg.withAlpha (0.0f), 0.0f, bottom - 44.0f, kBg, 0.0f, bottom - 2.0f, false));
    g.fillRect (juce::Rectangle<float> (x, bottom - 44.0f, area.getWidth(), 44.0f));

    paintBundle (g, { { x - 50.0f, bottom - 90.0f }, { x + 186.0f, bottom - 14.0f }, 10.0f, 0.62f, 2.5f, 6, 34.0f,
                      0.85f * 0.55f });
    paintBundle (g, { { right - 330.0f, y + 34.0f }, { right + 40.0f, y + 2.0f }, 11.0f, 1.0f, 0.3f, 6, 16.0f,
                      0.55f * 0.8f });

    // A dark halo over the middle of the left panel keeps the logo readable.
    const float centreY = y + area.getHeight() / 2.0f;
    // The halo has a radius of 135 px, and its extra stop keeps the alpha at 0xcc until about 84
    // px from the centre before it falls to 0. The casts select the withAlpha overload that takes
    // 0 to 255.
    juce::ColourGradient halo (kBg.withAlpha ((juce::uint8) 0xeb), x + 95.0f, centreY, kBg.withAlpha ((juce::uint8) 0),
                               x + 230.0f, centreY, true);
    halo.addColour (0.62, kBg.withAlpha ((juce::uint8) 0xcc));
    g.setGradientFill (halo);
    g.fillRect (area);
}
} // namespace tess::neon
