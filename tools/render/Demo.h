#pragma once

// The demo: a short test signal rendered through every mode, to hear what each does.

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

namespace tessrender
{
// A few seconds of plucked chords over a soft pulse and a noise swell, in stereo.
juce::AudioBuffer<float> demoSignal (double sampleRate);

// Writes the signal as input.wav into folder (created when missing), then one file per
// mode rendered from it; prints each rendered file's path unless quiet.
void demo (const juce::File& folder, bool quiet);
} // namespace tessrender
