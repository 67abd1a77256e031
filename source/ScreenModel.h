#pragma once

#include <juce_graphics/juce_graphics.h>

// What the modulation screen computes from the processor's values before it draws:
// the layout and the quantities its pictures show. Plain functions, so they can be
// checked without painting.
namespace screen
{
// The product's accent: the right channel on the screen and the stereo knob.
inline const juce::Colour kViolet { 0xffc77dffu };

inline constexpr int kHeight = 190;

struct Layout
{
    juce::Rectangle<float> panel;  // the rounded background
    juce::Rectangle<float> header; // mode title on the left, rate on the right
    juce::Rectangle<float> wave;   // one LFO cycle with the channel dots
    juce::Rectangle<float> frame;  // the mode picture's background
    juce::Rectangle<float> plot;   // the mode picture, with a strip for labels below
};

Layout layoutFor (float width, float height);

// The mode's title; indices outside the mode table are clamped.
juce::String modeTitle (int modeIndex);

// "1/4  @ 120.0 BPM" when synced, else "0.80 Hz" or "2.5 Hz".
juce::String rateText (bool synced, int noteIndex, float hostBpm, double rateHz);

// What the screen tells screen readers: "Modulation display: Flanger, 0.80 Hz", the rate
// as rateText writes it (one space before the at sign), and ", bypassed" when it is.
juce::String description (int modeIndex, const juce::String& rate, bool bypassed);

// Vertical position of a wave value (-1..1) in the wave box. Even at depth 0 the
// wave keeps 15 % of its height, so the shape stays readable.
float waveY (juce::Rectangle<float> box, float waveValue, float depth);

// Tremolo gain (0..1) for a channel's unit LFO value (0..1) at a depth (0..1).
float tremoloLevel (float unitValue, float depth);

// Auto-pan position along the line, 0 (left) to 1 (right), and its colour.
float panPosition (float leftUnitValue, float depth);
juce::Colour panColour (float position);
} // namespace screen
