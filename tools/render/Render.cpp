// tess-render: runs audio files through the plug-in's processor exactly as a host would.
//
//   tess-render [options] INPUT OUTPUT
//   tess-render --list-params
//   tess-render --demo DIR
//
// Errors are reported in one line on standard error; the exit status is 2 for a wrong
// command line and 1 for a failure while running. An output file is written under a
// temporary name and renamed only when it is complete, so a failed run never leaves a
// partial or corrupt file behind.

#include "Processor.h"
#include "tess/ScaledEditor.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <map>
#include <optional>
#include <unistd.h>

namespace
{
constexpr int kUsageError = 2;
constexpr int kRunError = 1;

struct Failure
{
    int status;
    juce::String message;
};

[[noreturn]] void usageError (const juce::String& message) { throw Failure { kUsageError, message }; }
[[noreturn]] void runError (const juce::String& message) { throw Failure { kRunError, message }; }

juce::String text (std::string_view s) { return toJuceString (s); }

const char* const kUsage =
    "usage: tess-render [options] INPUT OUTPUT\n"
    "       tess-render --list-params\n"
    "       tess-render --demo DIR\n"
    "       tess-render --snapshot OUT.png [--scale 100|85|75] [--set ID=VALUE ...]\n"
    "options:\n"
    "  --set ID=VALUE          a parameter's value in its own range, or a choice by its text\n"
    "  --change FRAME:ID=VALUE the value changes before the block that starts at FRAME\n"
    "  --block N               block size in frames (default 512)\n"
    "  --bpm X                 the host tempo (without it the play head reports none)\n"
    "  --ppq P                 song position of the first frame, in quarter notes\n"
    "  --playing               the transport plays (the play head advances with the audio)\n"
    "  --preset FILE           load a saved state block first\n"
    "  --save-preset FILE      save the state after the settings are applied\n"
    "  --quiet                 no progress bar\n"
    "  --snapshot OUT.png      draw the editor a host shows into a PNG of the window's size\n"
    "  --scale 100|85|75       the window scale of the snapshot (default 100)\n";

//==============================================================================
// Parameters by ID, with their values checked against the ranges.

juce::String validIds()
{
    juce::StringArray ids;
    for (const auto& info : params::kTable)
        ids.add (text (info.id));
    return ids.joinIntoString (", ");
}

const params::Info& findParameter (const juce::String& id)
{
    const int index = params::indexOf (id.toStdString());
    if (index < 0)
        usageError ("unknown parameter '" + id + "' (valid: " + validIds() + ")");
    return params::kTable[static_cast<size_t> (index)];
}

juce::String choicesOf (const params::Info& info)
{
    juce::StringArray choices;
    for (int i = 0; i < info.numChoices; ++i)
        choices.add (text (info.choices[static_cast<size_t> (i)]));
    return choices.joinIntoString (", ");
}

// A value as given on the command line, in the parameter's own range.
float parseValue (const params::Info& info, const juce::String& value)
{
    const auto trimmed = value.trim();
    if (info.isChoice())
    {
        for (int i = 0; i < info.numChoices; ++i)
            if (trimmed.equalsIgnoreCase (text (info.choices[static_cast<size_t> (i)])))
                return static_cast<float> (i);
        if (trimmed.containsOnly ("0123456789") && trimmed.isNotEmpty() && trimmed.getIntValue() < info.numChoices)
            return static_cast<float> (trimmed.getIntValue());
        usageError ("'" + value + "' is not a choice of " + text (info.id) + " (choices: " + choicesOf (info) + ")");
    }

    const auto number = trimmed.getCharPointer();
    char* end = nullptr;
    const float parsed = std::strtof (number.getAddress(), &end);
    if (trimmed.isEmpty() || end == nullptr || *end != '\0' || ! std::isfinite (parsed))
        usageError ("'" + value + "' is not a number for " + text (info.id));
    if (parsed < info.minimum || parsed > info.maximum)
        usageError (text (info.id) + " must be between " + juce::String (info.minimum) + " and "
                    + juce::String (info.maximum) + (info.label.empty() ? "" : " " + text (info.label)) + ", not " + value);
    return parsed;
}

struct Setting
{
    const params::Info* info;
    float value;
};

Setting parseSetting (const juce::String& argument)
{
    const int equals = argument.indexOfChar ('=');
    if (equals <= 0)
        usageError ("expected ID=VALUE, not '" + argument + "'");
    const auto& info = findParameter (argument.substring (0, equals).trim());
    return { &info, parseValue (info, argument.substring (equals + 1)) };
}

void apply (ModulationProcessor& processor, const Setting& setting)
{
    auto* parameter = processor.apvts.getParameter (text (setting.info->id));
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (setting.value));
}

//==============================================================================
// The simulated play head: it reports the tempo only when one was given, and its song
// position advances with the audio while it plays.

class PlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        if (bpm)
            info.setBpm (*bpm);
        info.setIsPlaying (playing);
        info.setPpqPosition (ppq);
        info.setTimeInSamples (frame);
        return info;
    }

    void advance (int frames, double sampleRate)
    {
        frame += frames;
        if (playing)
            ppq += frames / sampleRate * bpm.value_or (120.0) / 60.0;
    }

    std::optional<double> bpm;
    double ppq = 0.0;
    bool playing = false;
    juce::int64 frame = 0;
};

//==============================================================================
// Files written whole or not at all.

class AtomicFile
{
public:
    explicit AtomicFile (const juce::File& target)
        : destination (target),
          temporary (target.getSiblingFile ("." + target.getFileName() + ".partial-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64())))
    {
    }

    ~AtomicFile() { temporary.deleteFile(); }

    const juce::File& file() const { return temporary; }

    void commit()
    {
        if (! temporary.moveFileTo (destination))
            runError ("cannot write " + destination.getFullPathName());
    }

private:
    juce::File destination, temporary;
};

void writeBytes (const juce::File& target, const juce::MemoryBlock& data)
{
    if (! target.getParentDirectory().isDirectory())
        runError ("cannot write " + target.getFullPathName() + ": no such folder");
    AtomicFile out (target);
    if (! out.file().replaceWithData (data.getData(), data.getSize()))
        runError ("cannot write " + target.getFullPathName());
    out.commit();
}

// A 32-bit float stereo WAV writer on a file.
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

//==============================================================================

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

struct Options
{
    std::vector<Setting> settings;
    std::multimap<juce::int64, Setting> changes;
    int blockSize = 512;
    PlayHead playHead;
    juce::File preset, savePreset;
    bool quiet = false;
};

void loadPreset (ModulationProcessor& processor, const juce::File& file)
{
    // A state block is a few hundred bytes; anything near this size is not one.
    constexpr juce::int64 kLargestPreset = 1 << 24;
    juce::MemoryBlock data;
    if (! file.existsAsFile())
        runError ("cannot read preset " + file.getFullPathName());
    if (file.getSize() > kLargestPreset)
        runError ("corrupt preset " + file.getFullPathName() + " (far too large for a state block)");
    if (! file.loadFileAsData (data))
        runError ("cannot read preset " + file.getFullPathName());
    if (ModulationProcessor::parseState (data.getData(), static_cast<int> (data.getSize())) == nullptr)
        runError ("corrupt preset " + file.getFullPathName() + " (not a state block of this plug-in)");
    processor.setStateInformation (data.getData(), static_cast<int> (data.getSize()));
}

// Renders a reader's audio through a fresh processor into a 32-bit float stereo WAV.
void render (juce::AudioFormatReader& reader, const juce::File& output, Options options)
{
    const int channels = static_cast<int> (reader.numChannels);
    if (channels < 1 || channels > 2)
        runError ("the input has " + juce::String (channels) + " channels; only mono and stereo are supported");
    const double sampleRate = reader.sampleRate;
    if (! (sampleRate > 0.0))
        runError ("the input has no sample rate");

    ModulationProcessor processor;
    if (channels == 1)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::mono());
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        processor.setBusesLayout (layout);
    }
    if (options.preset != juce::File())
        loadPreset (processor, options.preset);
    for (const auto& setting : options.settings)
        apply (processor, setting);
    if (options.savePreset != juce::File())
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        writeBytes (options.savePreset, state);
    }

    processor.setPlayHead (&options.playHead);
    processor.prepareToPlay (sampleRate, options.blockSize);

    if (! output.getParentDirectory().isDirectory())
        runError ("cannot write " + output.getFullPathName() + ": no such folder");
    AtomicFile out (output);
    auto writer = floatWavWriter (out.file(), sampleRate);
    if (writer == nullptr)
        runError ("cannot write " + output.getFullPathName());

    juce::AudioBuffer<float> buffer (2, options.blockSize);
    juce::MidiBuffer midi;
    Progress progress (reader.lengthInSamples, ! options.quiet && reader.lengthInSamples > 10 * sampleRate);
    auto nextChange = options.changes.begin();

    for (juce::int64 frame = 0; frame < reader.lengthInSamples;)
    {
        // Changes due at or before this frame take effect before the block.
        for (; nextChange != options.changes.end() && nextChange->first <= frame; ++nextChange)
            apply (processor, nextChange->second);

        // A block ends where the next change starts, so the change lands on its frame.
        juce::int64 end = std::min (frame + options.blockSize, reader.lengthInSamples);
        if (nextChange != options.changes.end())
            end = std::min (end, nextChange->first);
        const int n = static_cast<int> (end - frame);

        buffer.setSize (2, n, false, false, true);
        buffer.clear();
        if (! reader.read (&buffer, 0, n, frame, true, channels == 2))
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

std::unique_ptr<juce::AudioFormatReader> openInput (const juce::File& input)
{
    if (! input.existsAsFile())
        runError ("cannot read " + input.getFullPathName() + ": no such file");
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (input));
    if (reader == nullptr)
        runError ("cannot read " + input.getFullPathName() + ": not an audio file in a supported format ("
                  + formats.getWildcardForAllFormats() + ")");
    return reader;
}

//==============================================================================

void listParameters()
{
    for (const auto& info : params::kTable)
    {
        juce::String line = text (info.id).paddedRight (' ', 10) + text (info.name).paddedRight (' ', 12);
        if (info.isChoice())
            line << "choice: " << choicesOf (info) << "; default "
                 << text (info.choices[static_cast<size_t> (info.defaultValue)]);
        else
            line << juce::String (info.minimum) << " to " << juce::String (info.maximum)
                 << (info.label.empty() ? "" : " " + text (info.label)) << ", step " << juce::String (info.step)
                 << "; default " << juce::String (info.defaultValue);
        std::printf ("%s\n", line.toRawUTF8());
    }
}

// The demo signal: a few seconds of plucked chords over a soft pulse and a noise swell,
// enough to hear what each mode does.
juce::AudioBuffer<float> demoSignal (double sampleRate)
{
    const int frames = static_cast<int> (6.0 * sampleRate);
    juce::AudioBuffer<float> signal (2, frames);
    signal.clear();
    const double chords[3][3] { { 220.0, 277.18, 329.63 }, { 196.0, 246.94, 293.66 }, { 174.61, 220.0, 261.63 } };
    juce::Random random (1234);
    for (int i = 0; i < frames; ++i)
    {
        const double t = i / sampleRate;
        const int chord = static_cast<int> (t / 2.0) % 3;
        const double sinceNote = std::fmod (t, 0.5);
        const double envelope = std::exp (-sinceNote * 5.0);
        double value = 0.0;
        for (double f : chords[chord])
            value += std::sin (2.0 * juce::MathConstants<double>::pi * f * t) + 0.3 * std::sin (4.0 * juce::MathConstants<double>::pi * f * t);
        value *= 0.12 * envelope;
        const double swell = 0.04 * std::sin (juce::MathConstants<double>::pi * t / 6.0) * (random.nextFloat() * 2.0f - 1.0f);
        signal.setSample (0, i, static_cast<float> (value + swell));
        signal.setSample (1, i, static_cast<float> (value * 0.9 + swell));
    }
    return signal;
}

void demo (const juce::File& folder)
{
    if (! folder.createDirectory())
        runError ("cannot create " + folder.getFullPathName());

    const double sampleRate = 48000.0;
    const auto dry = demoSignal (sampleRate);
    const juce::File input = folder.getChildFile ("input.wav");
    {
        AtomicFile out (input);
        auto writer = floatWavWriter (out.file(), sampleRate);
        if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (dry, 0, dry.getNumSamples()) || ! writer->flush())
            runError ("cannot write " + input.getFullPathName());
        writer.reset();
        out.commit();
    }

    // Each mode with settings that show it off.
    const std::vector<std::pair<const char*, std::vector<const char*>>> renders {
        { "chorus", { "mode=Chorus", "depth=60", "rate=0.8", "mix=50" } },
        { "flanger", { "mode=Flanger", "depth=80", "rate=0.25", "feedback=60", "mix=50" } },
        { "phaser", { "mode=Phaser", "depth=70", "rate=0.5", "feedback=50", "mix=50" } },
        { "tremolo", { "mode=Tremolo", "depth=70", "sync=Sync", "note=1/8", "wave=Square" } },
        { "auto-pan", { "mode=Auto-Pan", "depth=90", "rate=0.5" } },
        { "vibrato", { "mode=Vibrato", "depth=60", "rate=5" } },
    };
    for (const auto& [name, settings] : renders)
    {
        Options options;
        options.quiet = true;
        options.playHead.bpm = 120.0;
        options.playHead.playing = true;
        for (const char* s : settings)
            options.settings.push_back (parseSetting (s));
        auto reader = openInput (input);
        const auto output = folder.getChildFile (juce::String (name) + ".wav");
        render (*reader, output, options);
        std::printf ("%s\n", output.getFullPathName().toRawUTF8());
    }
}

// Calls every timer of a component tree once, as the first tick after opening would.
void tickTimers (juce::Component& component)
{
    if (auto* timer = dynamic_cast<juce::Timer*> (&component))
        timer->timerCallback();
    for (auto* child : component.getChildren())
        tickTimers (*child);
}

// Draws the editor a host receives (the scaled editor with its strip) into a PNG of
// exactly the window's size. The window-size file is not read or written: the scale
// comes from the command line through a file of the snapshot's own.
void snapshot (const juce::File& output, int scalePercent, const std::vector<Setting>& settings)
{
    if (! output.getParentDirectory().isDirectory())
        runError ("cannot write " + output.getFullPathName() + ": no such folder");

    ModulationProcessor processor;
    for (const auto& setting : settings)
        apply (processor, setting);

    // A moment of the demo signal, so that the LFO dots and the meter show something.
    processor.prepareToPlay (48000.0, 512);
    auto audio = demoSignal (48000.0);
    juce::MidiBuffer midi;
    for (int start = 0; start + 512 <= 24000; start += 512)
    {
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start, 512);
        processor.processBlock (block, midi);
    }

    const auto scratch = juce::File::createTempFile ("tess-snapshot");
    scratch.createDirectory();
    const auto sizeFile = scratch.getChildFile ("window-size.txt");
    sizeFile.replaceWithText (juce::String (scalePercent));
    juce::Image image;
    {
        tess::ScaledEditor editor (processor, processor.ModulationProcessor::createEditor(), sizeFile);
        tickTimers (editor);
        image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    }
    scratch.deleteRecursively();

    juce::MemoryOutputStream png;
    juce::PNGImageFormat format;
    if (! image.isValid() || ! format.writeImageToStream (image, png))
        runError ("cannot draw the editor");
    writeBytes (output, png.getMemoryBlock());
    std::printf ("%s (%d x %d)\n", output.getFullPathName().toRawUTF8(), image.getWidth(), image.getHeight());
}

juce::File fileArgument (const juce::String& path)
{
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

juce::int64 parseFrame (const juce::String& text)
{
    if (text.isEmpty() || ! text.containsOnly ("0123456789"))
        usageError ("'" + text + "' is not a frame number");
    return text.getLargeIntValue();
}

int run (const juce::StringArray& args)
{
    Options options;
    juce::StringArray positional;
    std::optional<juce::File> demoFolder, snapshotFile;
    int scalePercent = 100;
    bool list = false;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        auto value = [&]() -> juce::String {
            if (i + 1 >= args.size())
                usageError (arg + " needs a value");
            return args[++i];
        };
        auto number = [&] (const juce::String& what) {
            const auto v = value();
            const double parsed = v.getDoubleValue();
            if (v.trim().isEmpty() || ! v.trim().containsOnly ("-+0123456789.eE") || ! std::isfinite (parsed))
                usageError ("'" + v + "' is not a number for " + what);
            return parsed;
        };

        if (arg == "--set")
            options.settings.push_back (parseSetting (value()));
        else if (arg == "--change")
        {
            const auto v = value();
            const int colon = v.indexOfChar (':');
            if (colon <= 0)
                usageError ("expected FRAME:ID=VALUE, not '" + v + "'");
            options.changes.emplace (parseFrame (v.substring (0, colon)), parseSetting (v.substring (colon + 1)));
        }
        else if (arg == "--block")
        {
            const double block = number ("--block");
            if (block < 1 || block > 65536 || block != std::floor (block))
                usageError ("--block must be a whole number from 1 to 65536");
            options.blockSize = static_cast<int> (block);
        }
        else if (arg == "--bpm")
        {
            const double bpm = number ("--bpm");
            if (bpm <= 0.0)
                usageError ("--bpm must be above 0");
            options.playHead.bpm = bpm;
        }
        else if (arg == "--ppq")
            options.playHead.ppq = number ("--ppq");
        else if (arg == "--playing")
            options.playHead.playing = true;
        else if (arg == "--preset")
            options.preset = fileArgument (value());
        else if (arg == "--save-preset")
            options.savePreset = fileArgument (value());
        else if (arg == "--quiet")
            options.quiet = true;
        else if (arg == "--list-params")
            list = true;
        else if (arg == "--demo")
            demoFolder = fileArgument (value());
        else if (arg == "--snapshot")
            snapshotFile = fileArgument (value());
        else if (arg == "--scale")
        {
            const auto v = value().trim();
            if (v != "100" && v != "85" && v != "75")
                usageError ("--scale must be 100, 85 or 75, not '" + v + "'");
            scalePercent = v.getIntValue();
        }
        else if (arg == "--help" || arg == "-h")
        {
            std::printf ("%s", kUsage);
            return 0;
        }
        else if (arg.startsWith ("-") && arg.length() > 1)
            usageError ("unknown option " + arg + " (see --help)");
        else
            positional.add (arg);
    }

    if (list)
    {
        listParameters();
        return 0;
    }
    if (demoFolder)
    {
        demo (*demoFolder);
        return 0;
    }
    if (snapshotFile)
    {
        if (! positional.isEmpty())
            usageError ("--snapshot takes no INPUT or OUTPUT");
        snapshot (*snapshotFile, scalePercent, options.settings);
        return 0;
    }
    if (positional.size() != 2)
        usageError ("expected INPUT and OUTPUT (see --help)");

    const auto input = fileArgument (positional[0]);
    const auto output = fileArgument (positional[1]);
    if (output == input)
        usageError ("the output must not be the input");
    auto reader = openInput (input);
    render (*reader, output, options);
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));
    try
    {
        return run (args);
    }
    catch (const Failure& failure)
    {
        std::fprintf (stderr, "tess-render: %s\n", failure.message.toRawUTF8());
        return failure.status;
    }
}
