#include "InputAudio.h"

namespace tessrender
{
namespace
{
InputAudio check (std::unique_ptr<juce::AudioFormatReader> reader, const juce::String& name,
                  const juce::AudioFormatManager& formats)
{
    InputAudio input;
    if (reader == nullptr)
        input.error = "cannot read " + name + ": not an audio file in a supported format ("
                      + formats.getWildcardForAllFormats() + ")";
    else if (reader->numChannels < 1 || reader->numChannels > 2)
        input.error = "the input has " + juce::String (reader->numChannels) + " channels; only mono and stereo are supported";
    else if (! (reader->sampleRate > 0.0) || ! std::isfinite (reader->sampleRate))
        input.error = "the input has no sample rate";
    else
        input.reader = std::move (reader);
    return input;
}
} // namespace

InputAudio readInputAudio (const juce::File& file)
{
    if (! file.existsAsFile())
        return { nullptr, "cannot read " + file.getFullPathName() + ": no such file" };
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    return check (std::unique_ptr<juce::AudioFormatReader> (formats.createReaderFor (file)), file.getFullPathName(), formats);
}

InputAudio readInputAudio (const void* data, size_t size, const juce::String& name)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    auto stream = std::make_unique<juce::MemoryInputStream> (data, size, true);
    return check (std::unique_ptr<juce::AudioFormatReader> (formats.createReaderFor (std::move (stream))), name, formats);
}

bool readFrames (juce::AudioFormatReader& reader, juce::AudioBuffer<float>& buffer, juce::int64 start, int count)
{
    buffer.setSize (2, count, false, false, true);
    buffer.clear();
    return reader.read (&buffer, 0, count, start, true, reader.numChannels == 2);
}
} // namespace tessrender
