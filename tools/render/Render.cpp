#include "Render.h"

#include "AtomicFile.h"
#include "Failure.h"
#include "InputAudio.h"

#include <cstdio>
#include <unistd.h>

namespace tessrender
{
namespace
{
// A progress bar on standard error, shown only on a terminal.
class Progress
{
public:
    Progress (juce::int64 totalFrames, bool shown) : total (totalFrames), enabled (shown && isatty (STDERR_FILENO)) {}

    void update (juce::int64 done)
    {
        if (! enabled || total <= 0)
            return;
        const int percent = static_cast<int> (100 * done / total);
        if (percent == last)
            return;
        last = percent;
        const int filled = percent * 30 / 100;
        std::fprintf (stderr, "\r[%s%s] %3d%%", juce::String::repeatedString ("#", filled).toRawUTF8(),
                      juce::String::repeatedString (" ", 30 - filled).toRawUTF8(), percent);
        if (done >= total)
            std::fprintf (stderr, "\n");
        std::fflush (stderr);
    }

private:
    juce::int64 total;
    bool enabled;
    int last = -1;
};
} // namespace

juce::Optional<juce::AudioPlayHead::PositionInfo> PlayHead::getPosition() const
{
    PositionInfo info;
    if (bpm)
        info.setBpm (*bpm);
    info.setIsPlaying (playing);
    info.setPpqPosition (ppq);
    info.setTimeInSamples (frame);
    return info;
}

void PlayHead::advance (int frames, double sampleRate)
{
    frame += frames;
    if (playing)
        ppq += frames / sampleRate * bpm.value_or (120.0) / 60.0;
}

std::unique_ptr<juce::AudioFormatWriter> floatWavWriter (const juce::File& file, double sampleRate)
{
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return {};
    juce::WavAudioFormat wav;
    // The writer takes the stream over only when it is created.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, juce::AudioChannelSet::stereo(), 32, {}, 0));
    if (writer != nullptr)
        stream.release();
    return writer;
}

void render (ModulationProcessor& processor, juce::AudioFormatReader& reader, const juce::File& output,
             RenderOptions options)
{
    const auto length = reader.lengthInSamples;
    if (! options.changes.empty() && options.changes.rbegin()->first >= length)
        usageError ("--change at frame " + juce::String (options.changes.rbegin()->first)
                    + " is past the end of the input (" + juce::String (length) + " frames)");

    const double sampleRate = reader.sampleRate;
    if (reader.numChannels == 1)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::mono());
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        processor.setBusesLayout (layout);
    }
    processor.setPlayHead (&options.playHead);
    processor.prepareToPlay (sampleRate, options.blockSize);

    requireFolderOf (output);
    AtomicFile out (output);
    auto writer = floatWavWriter (out.file(), sampleRate);
    if (writer == nullptr)
        runError ("cannot write " + output.getFullPathName());

    juce::AudioBuffer<float> buffer (2, options.blockSize);
    juce::MidiBuffer midi;
    Progress progress (length, ! options.quiet && length > 10 * sampleRate);
    auto nextChange = options.changes.begin();

    for (juce::int64 frame = 0; frame < length;)
    {
        // Changes due at or before this frame take effect before the block.
        for (; nextChange != options.changes.end() && nextChange->first <= frame; ++nextChange)
            apply (processor, nextChange->second);

        // A block ends where the next change starts, so the change lands on its frame.
        juce::int64 end = std::min (frame + options.blockSize, length);
        if (nextChange != options.changes.end())
            end = std::min (end, nextChange->first);
        const int n = static_cast<int> (end - frame);

        if (! readFrames (reader, buffer, frame, n))
            runError ("cannot read the input");
        processor.processBlock (buffer, midi);
        if (! writer->writeFromAudioSampleBuffer (buffer, 0, n))
            runError ("cannot write " + output.getFullPathName());

        options.playHead.advance (n, sampleRate);
        frame = end;
        progress.update (frame);
    }
    processor.setPlayHead (nullptr);

    if (! writer->flush())
        runError ("cannot write " + output.getFullPathName());
    writer.reset();
    out.commit();
}
} // namespace tessrender
