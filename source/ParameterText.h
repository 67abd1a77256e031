#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

// The value that text typed for a parameter gives it, in the parameter's own range, or
// nothing when the text is no value of it. Hosts send the text a user types into their
// own field for a parameter, and the editor's text boxes go the same way.
//
// A float parameter takes a plain number (see NumberReader.h), followed by the
// parameter's unit if the user typed it ("50 %", "-3dB", "0.8 hz"), limited to its range.
// A choice takes its text, without regard to letter case, or its index (the value a
// saved state holds), rounded to the nearest one within the list.
//
// JUCE's default reading would accept any text that starts with a number, through a
// reader with undefined behaviour on long exponents.
std::optional<float> valueForText (const juce::RangedAudioParameter& parameter, const juce::String& text);
