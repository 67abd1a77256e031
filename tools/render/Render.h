#pragma once

// Rendering: audio from an input through the processor, block by block as a host
// would call it, under a simulated play head, into a stereo WAV, AIFF or FLAC file.

#include "AtomicFile.h"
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

enum class OutputFormat
{
    wav,  // 32-bit float
    aiff, // 24-bit integer
    flac, // 24-bit integer
};

// The format an output file's extension names (".wav", ".aif" or ".aiff", ".flac", in
// any letter case), or nothing for any other.
std::optional<OutputFormat> outputFormatOf (const juce::File& file);

// A stereo audio file being written, whole or not at all (see AtomicFile). Every failure
// is a run error naming its cause.
class AudioOutput
{
public:
    AudioOutput (const juce::File& target, OutputFormat format, double sampleRate);

    void write (const juce::AudioBuffer<float>& buffer, int frames);

    // Finishes the file and puts it in place of the target.
    void commit();

private:
    AtomicFile file;
    OutputFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    juce::int64 written = 0;
};

// Renders all of reader's audio through the processor (its parameters already set)
// into output, in the format its extension names, written whole or not at all. A change
// past the end of the input is a usage error, found before anything is written.
void render (ModulationProcessor& processor, juce::AudioFormatReader& reader, const juce::File& output,
             RenderOptions options);
} // namespace tessrender
