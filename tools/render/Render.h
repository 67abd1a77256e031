#pragma once

// Rendering: audio from an input through the processor, block by block as a host
// would call it, under a simulated play head, into a 32-bit float stereo WAV file.

#include "Settings.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <map>
#include <optional>

namespace tessrender
{
// The simulated play head: it reports the tempo only when one was given, and its song
// position advances with the audio while it plays.
class PlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override;

    void advance (int frames, double sampleRate);

    std::optional<double> bpm;
    double ppq = 0.0;
    bool playing = false;
    juce::int64 frame = 0;
};

struct RenderOptions
{
    // Parameter changes by the frame before which they take effect.
    std::multimap<juce::int64, Setting> changes;
    int blockSize = 512;
    PlayHead playHead;
    bool quiet = false; // no progress bar
};

// Renders all of reader's audio through the processor (its parameters already set)
// into output, which is written whole or not at all. A change past the end of the
// input is a usage error, found before anything is written.
void render (ModulationProcessor& processor, juce::AudioFormatReader& reader, const juce::File& output,
             RenderOptions options);

// A 32-bit float stereo WAV writer on a file, or null when the file cannot be opened.
std::unique_ptr<juce::AudioFormatWriter> floatWavWriter (const juce::File& file, double sampleRate);
} // namespace tessrender
