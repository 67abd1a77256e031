#pragma once

// Reading the audio that tess-render processes: any format JUCE reads here (WAV, AIFF,
// FLAC), mono or stereo, with a sample rate. Kept apart from the rest of the tool so
// that the reading path can be driven on its own, from a file or from bytes.

#include <juce_audio_formats/juce_audio_formats.h>

namespace tessrender
{
// An input opened and checked for rendering, or the reason it cannot be rendered. A file
// whose chunks or claimed length do not fit in it is refused before it is read, as is one
// longer than about twelve hours at 48 kHz, so that no header can make a render run for
// ever or allocate what it claims; so is one that holds fewer frames than it announces,
// or a FLAC file that does not decode without error. JUCE's readers never see the
// metadata chunks of WAV and AIFF files, which tess-render does not use.
struct InputAudio
{
    std::unique_ptr<juce::AudioFormatReader> reader; // null when the input is refused
    juce::String error;                              // one line, set when the input is refused

    explicit operator bool() const { return reader != nullptr; }
    int channels() const { return static_cast<int> (reader->numChannels); }
};

InputAudio readInputAudio (const juce::File& file);

// The same for an input held in memory; name stands for the file in messages.
InputAudio readInputAudio (const void* data, size_t size, const juce::String& name);

// Reads frames [start, start + count) into the first count samples of a stereo buffer,
// which is cleared first: a stereo input fills both channels, a mono one the left only
// (the processor's mono-to-stereo layout takes its input there). False when reading fails.
bool readFrames (juce::AudioFormatReader& reader, juce::AudioBuffer<float>& buffer, juce::int64 start, int count);
} // namespace tessrender
