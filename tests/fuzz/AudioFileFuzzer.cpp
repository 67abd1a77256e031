// Arbitrary bytes as an input file of tess-render, through the function that opens its
// input (WAV, AIFF and FLAC through JUCE's readers). An input is either refused with one
// line that says why, or accepted with one or two channels, a usable sample rate and a
// length that the file can hold; then its first frames and its last block read without
// fault.

#include "InputAudio.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace
{
void check (bool condition)
{
    if (! condition)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto input = tessrender::readInputAudio (data, size, "input");
    if (! input)
    {
        check (input.error.isNotEmpty() && ! input.error.containsAnyOf ("\r\n"));
        return 0;
    }

    auto& reader = *input.reader;
    check (reader.numChannels == 1 || reader.numChannels == 2);
    check (reader.sampleRate > 0.0 && std::isfinite (reader.sampleRate));
    check (reader.lengthInSamples >= 0 && reader.lengthInSamples <= static_cast<juce::int64> (size) * 8192);

    // As the renderer reads, block by block: the start, and the end (a seek there).
    constexpr int kBlock = 4096;
    juce::AudioBuffer<float> buffer;
    const auto length = reader.lengthInSamples;
    for (juce::int64 start = 0; start < std::min<juce::int64> (length, 16 * kBlock); start += kBlock)
        tessrender::readFrames (reader, buffer, start, static_cast<int> (std::min<juce::int64> (kBlock, length - start)));
    if (length > 0)
    {
        const auto start = std::max<juce::int64> (0, length - kBlock);
        tessrender::readFrames (reader, buffer, start, static_cast<int> (length - start));
    }
    return 0;
}
