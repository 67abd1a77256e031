#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's optional decorative backdrop: soft glows, a fade at the bottom and two
// bundles of wavy neon strands, with a dark halo left behind the logo.
namespace tess::neon
{
// A bundle of strands running from p1 to p2. Each strand k is offset sideways by up to
// ±spread / 2 and wobbles with the given amplitude, cycles and phase; brightness scales
// every alpha of the bundle.
struct StrandBundle
{
    juce::Point<float> p1;
    juce::Point<float> p2;
    float amplitude = 0.0f;
    float cycles = 0.0f;
    float phase = 0.0f;
    int strands = 0;
    float spread = 0.0f;
    float brightness = 0.0f;
};

// Point of strand k at t in [0, 1]; every strand starts exactly at p1 and ends at p2.
juce::Point<float> strandPoint (const StrandBundle& bundle, int strand, float t);

// Paints the whole scene into area.
void paintScene (juce::Graphics& g, juce::Rectangle<float> area);
} // namespace tess::neon
