#include "Render.h"

#include "AtomicFile.h"
#include "Failure.h"
#include "InputAudio.h"

#include <cstdio>
#include <cstring>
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

std::optional<OutputFormat> outputFormatOf (const juce::File& file)
{
    const auto extension = file.getFileExtension().toLowerCase();
    if (extension == ".wav")
        return OutputFormat::wav;
    if (extension == ".aif" || extension == ".aiff")
        return OutputFormat::aiff;
    if (extension == ".flac")
        return OutputFormat::flac;
    return {};
}

namespace
{
std::unique_ptr<juce::AudioFormat> audioFormat (OutputFormat format)
{
    switch (format)
    {
        case OutputFormat::wav: return std::make_unique<juce::WavAudioFormat>();
        case OutputFormat::aiff: return std::make_unique<juce::AiffAudioFormat>();
        case OutputFormat::flac:
#if JUCE_USE_FLAC
            return std::make_unique<juce::FlacAudioFormat>();
#else
            break;
#endif
    }
    return {};
}

// JUCE's WAV writer gives a float file the 16-byte 'fmt ' chunk of PCM, which readers such
// as sox warn about: a file of any other format carries the size of its format's
// extension (0 here) in an 18-byte chunk, and its length in frames in a 'fact' chunk. The
// writer's header has the same 104 bytes for every file, padded with a 'JUNK' chunk so
// that it can become the header of an RF64 file (past 4 GiB); the padding makes room for
// both. An RF64 header is left as it is: its 'fmt ' chunk is the complete extensible one.
void completeFloatWavHeader (AtomicFile& file, juce::int64 frames)
{
    constexpr int kHeader = 104, kFormat = 80, kData = 96;
    char header[kHeader];
    file.readBack (0, header, sizeof (header));
    const auto* bytes = reinterpret_cast<const juce::uint8*> (header);
    if (std::memcmp (header, "RIFF", 4) != 0 || std::memcmp (header + 12, "JUNK", 4) != 0
        || std::memcmp (header + kFormat - 8, "fmt ", 4) != 0 || juce::ByteOrder::littleEndianInt (bytes + kFormat - 4) != 16
        || std::memcmp (header + kData, "data", 4) != 0)
        return;

    juce::MemoryOutputStream rewritten;
    rewritten.write ("JUNK", 4);
    rewritten.writeInt (38);
    rewritten.writeRepeatedByte (0, 38);
    rewritten.write ("fmt ", 4);
    rewritten.writeInt (18);
    rewritten.write (header + kFormat, 16);
    rewritten.writeShort (0); // cbSize: no extension
    rewritten.write ("fact", 4);
    rewritten.writeInt (4);
    rewritten.writeInt (static_cast<int> (static_cast<juce::uint32> (frames)));
    jassert (12 + rewritten.getDataSize() == kData);
    file.overwrite (12, rewritten.getData(), rewritten.getDataSize());
}
} // namespace

AudioOutput::AudioOutput (const juce::File& target, OutputFormat outputFormat, double sampleRate)
    : file (target), format (outputFormat)
{
    const auto audio = audioFormat (format);
    if (audio == nullptr)
        runError ("cannot write " + target.getFullPathName() + ": this build writes no " + target.getFileExtension() + " files");
    auto stream = file.createStream();
    // Float where the format has it; AIFF and FLAC take 24-bit integers, and clip there.
    const int bits = format == OutputFormat::wav ? 32 : 24;
    const int flacLevel = 5; // flac's own default compression
    // JUCE's writer takes the stream over only when it is created.
    writer.reset (audio->createWriterFor (stream.get(), sampleRate, 2, bits, {}, format == OutputFormat::flac ? flacLevel : 0));
    if (writer == nullptr)
        runError ("cannot write " + target.getFullPathName() + ": no " + audio->getFormatName() + " at "
                  + juce::String (sampleRate) + " Hz");
    stream.release();
}

void AudioOutput::write (const juce::AudioBuffer<float>& buffer, int frames)
{
    if (! writer->writeFromAudioSampleBuffer (buffer, 0, frames))
        file.failed();
    written += frames;
}

void AudioOutput::commit()
{
    // The writer completes its header as it goes.
    writer.reset();
    if (format == OutputFormat::wav)
        completeFloatWavHeader (file, written);
    file.commit();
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

    const auto format = outputFormatOf (output);
    if (! format)
        usageError ("the output must end in .wav, .aiff, .aif or .flac, not " + output.getFileName());
    AudioOutput out (output, *format, sampleRate);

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
        out.write (buffer, n);

        options.playHead.advance (n, sampleRate);
        frame = end;
        progress.update (frame);
    }
    processor.setPlayHead (nullptr);

    out.commit();
}
} // namespace tessrender
