// tess-render run as a separate process, as a user would run it.

#include "Processor.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
// "Chorus, Flanger, ...": the mode's choices as tess-render lists them.
std::string modeChoices()
{
    std::string list;
    const auto& modes = params::kTable[params::mode];
    for (int i = 0; i < modes.numChoices; ++i)
        list += (i > 0 ? ", " : "") + std::string (modes.choices[(size_t) i]);
    return list;
}
} // namespace

namespace
{
struct Result
{
    int status;
    juce::String output;
};

Result run (const juce::StringArray& args, const juce::String& environment = {})
{
    juce::StringArray command;
    if (environment.isNotEmpty())
        command.addArray ({ "env", environment });
    command.add (TESS_RENDER_PATH);
    command.addArray (args);
    juce::ChildProcess process;
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return { -1, "could not start" };
    const auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    return { static_cast<int> (process.getExitCode()), output };
}

class RenderTool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::createTempFile ("tess-render-test");
        folder.createDirectory();
    }

    void TearDown() override { folder.deleteRecursively(); }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    // Writes a WAV file of the given channels (16-bit), each channel a function of the frame.
    juce::File writeWav (const juce::String& name, int channels, int frames, std::function<float (int, int)> sample,
                         double sampleRate = 48000.0) const
    {
        const auto target = file (name);
        juce::AudioBuffer<float> buffer (channels, frames);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < frames; ++i)
                buffer.setSample (c, i, sample (c, i));
        juce::WavAudioFormat wav;
        auto stream = target.createOutputStream();
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), sampleRate, static_cast<unsigned> (channels), 24, {}, 0));
        if (writer != nullptr)
        {
            stream.release();
            writer->writeFromAudioSampleBuffer (buffer, 0, frames);
        }
        return target;
    }

    static juce::AudioBuffer<float> readWav (const juce::File& source, double* sampleRate = nullptr, int* bits = nullptr)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (source.createInputStream().release(), true));
        if (reader == nullptr)
            return {};
        juce::AudioBuffer<float> buffer (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
        reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
        if (sampleRate != nullptr)
            *sampleRate = reader->sampleRate;
        if (bits != nullptr)
            *bits = static_cast<int> (reader->bitsPerSample);
        return buffer;
    }

    // No output and no partial file may be left after a failed run.
    void expectNothingWrittenBut (const juce::StringArray& allowed) const
    {
        for (const auto& entry : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            EXPECT_TRUE (allowed.contains (entry.getFileName())) << "left behind: " << entry.getFileName();
    }

    struct Refusal
    {
        juce::StringArray args;
        int status;
        juce::String message;
    };

    // Each command fails with its status and one line containing its message, and
    // leaves nothing but the given files behind.
    void expectRefused (std::initializer_list<Refusal> cases, const juce::StringArray& files) const
    {
        for (const auto& c : cases)
        {
            const auto result = run (c.args);
            SCOPED_TRACE (c.args.joinIntoString (" "));
            EXPECT_EQ (result.status, c.status) << result.output;
            EXPECT_TRUE (result.output.startsWith ("tess-render: ")) << result.output;
            EXPECT_TRUE (result.output.contains (c.message)) << result.output;
            EXPECT_EQ (result.output.trimEnd().indexOfChar ('\n'), -1) << "more than one line: " << result.output;
            expectNothingWrittenBut (files);
        }
    }

    juce::File folder;
};
} // namespace

TEST_F (RenderTool, BadInputGivesOneClearLineAndNoOutput)
{
    const auto input = writeWav ("in.wav", 2, 4800, [] (int, int i) { return 0.3f * std::sin (0.05f * static_cast<float> (i)); });
    const auto quad = writeWav ("quad.wav", 4, 480, [] (int, int) { return 0.1f; });
    file ("notes.txt").replaceWithText ("not audio");
    file ("bad.preset").replaceWithText ("VC2!garbage");
    const auto out = file ("out.wav").getFullPathName();
    const auto missingFolder = file ("missing").getChildFile ("out.wav").getFullPathName();

    // Damaged inputs: cut short, a data chunk that claims 2 GB, and noise behind FLAC's magic.
    juce::MemoryBlock wav;
    ASSERT_TRUE (input.loadFileAsData (wav));
    file ("truncated.wav").replaceWithData (wav.getData(), wav.getSize() / 2);
    auto* bytes = static_cast<char*> (wav.getData());
    const char tag[] = "data";
    const auto data = std::search (bytes, bytes + wav.getSize(), tag, tag + 4) - bytes;
    ASSERT_LT (static_cast<size_t> (data), wav.getSize());
    for (int k = 0; k < 4; ++k)
        bytes[data + 4 + k] = static_cast<char> (0x7ffffff0u >> (8 * k));
    file ("huge.wav").replaceWithData (wav.getData(), wav.getSize());
    juce::MemoryOutputStream flac;
    flac << "fLaC";
    juce::Random random (11);
    for (int i = 0; i < 4000; ++i)
        flac.writeByte (static_cast<char> (random.nextInt (256)));
    file ("noise.flac").replaceWithData (flac.getData(), flac.getDataSize());

    const auto preset = file ("missing").getChildFile ("p.preset").getFullPathName();
    expectRefused ({
        { { file ("truncated.wav").getFullPathName(), out }, 1, "the file is truncated or damaged" },
        { { file ("huge.wav").getFullPathName(), out }, 1, "truncated or damaged (its 'data' chunk claims 2147483632 bytes" },
        { { file ("noise.flac").getFullPathName(), out }, 1, "not an audio file" },
        { { "--set", "rate=1e4011111111111", input.getFullPathName(), out }, 2, "'1e4011111111111' is not a number for rate" },
        { { "--set", "mode=99999999999", input.getFullPathName(), out }, 2, "is not a choice of mode" },
        { { "--bpm", "9e999999999", input.getFullPathName(), out }, 2, "'9e999999999' is not a number for --bpm" },
        { { "--change", "10:depth=5,5", input.getFullPathName(), out }, 2, "'5,5' is not a number for depth" },
        { { "--set", "speed=3", input.getFullPathName(), out }, 2, "unknown parameter 'speed' (valid: bypass, mode, rate," },
        { { "--set", "depth=150", input.getFullPathName(), out }, 2, "depth must be between 0 and 100 %, not 150" },
        { { "--set", "mode=Wobble", input.getFullPathName(), out }, 2, "choices: " + modeChoices() },
        { { "--set", "rate=fast", input.getFullPathName(), out }, 2, "'fast' is not a number for rate" },
        { { "--change", "x:depth=1", input.getFullPathName(), out }, 2, "is not a frame number" },
        { { "--frobnicate", input.getFullPathName(), out }, 2, "unknown option --frobnicate" },
        { { input.getFullPathName() }, 2, "expected INPUT and OUTPUT" },
        { { file ("absent.wav").getFullPathName(), out }, 1, "no such file" },
        { { file ("notes.txt").getFullPathName(), out }, 1, "not an audio file" },
        { { quad.getFullPathName(), out }, 1, "it has 4 channels; only mono and stereo are supported" },
        { { input.getFullPathName(), missingFolder }, 1, "cannot write" },
        { { "--preset", file ("bad.preset").getFullPathName(), input.getFullPathName(), out }, 1, "corrupt preset" },
        { { "--preset", file ("absent.preset").getFullPathName(), input.getFullPathName(), out }, 1, "cannot read preset" },
        { { "--preset", "Chorus Nonesuch", input.getFullPathName(), out }, 1, "nor is it a factory preset's name" },
        // The preset's folder is checked before the audio is rendered.
        { { "--save-preset", preset, input.getFullPathName(), out }, 1, "no such folder" },
        { { "--set", "depth=10", "--save-preset", preset }, 1, "no such folder" },
    }, { "in.wav", "quad.wav", "notes.txt", "bad.preset", "truncated.wav", "huge.wav", "noise.flac" });

    // An argument that is not UTF-8, made by the shell (no JUCE string can hold one).
    juce::ChildProcess process;
    ASSERT_TRUE (process.start ({ "sh", "-c", "exec \"$0\" --set \"$(printf 'mode=\\353')\" --save-preset \"$1\"", TESS_RENDER_PATH,
                                  file ("p.preset").getFullPathName() },
                                juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    const auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    EXPECT_EQ (process.getExitCode(), 2u) << output;
    EXPECT_EQ (output, "tess-render: argument 2 is not valid UTF-8\n");
    EXPECT_FALSE (file ("p.preset").exists());
}

// JUCE's WAV reader parses the text of 'axml' and 'iXML' chunks as XML, with a reader that
// runs past the end of malformed UTF-8, recurses per level and loops on a misplaced "<?".
// Such chunks are refused; the metadata that recorders write is read as before.
TEST_F (RenderTool, XmlChunksAreCheckedBeforeJuceParsesThem)
{
    juce::MemoryBlock wav;
    ASSERT_TRUE (writeWav ("plain.wav", 1, 480, [] (int, int) { return 0.1f; }).loadFileAsData (wav));

    // The plain file with one more chunk at its end, and the RIFF length to match.
    const auto withChunk = [&] (const juce::String& name, const char* id, const std::string& body)
    {
        juce::MemoryOutputStream out;
        out.write (wav.getData(), wav.getSize());
        out.write (id, 4);
        out.writeInt (static_cast<int> (body.size()));
        out.write (body.data(), body.size());
        if (body.size() % 2 != 0)
            out.writeByte (0);
        auto bytes = out.getMemoryBlock();
        const auto riffLength = static_cast<juce::uint32> (bytes.getSize() - 8);
        for (int k = 0; k < 4; ++k)
            bytes[4 + k] = static_cast<char> (riffLength >> (8 * k));
        file (name).replaceWithData (bytes.getData(), bytes.getSize());
        return file (name).getFullPathName();
    };

    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    std::string deep;
    for (int i = 0; i < 100; ++i)
        deep += "<a>";
    const auto good = withChunk ("good.wav", "iXML", "\xef\xbb\xbf" + declaration + "<BWFXML><NOTE>Caf\xc3\xa9</NOTE></BWFXML>");
    const auto out = file ("out.wav").getFullPathName();
    EXPECT_EQ (run ({ "--quiet", good, out }).status, 0);
    EXPECT_EQ (readWav (file ("out.wav")).getNumSamples(), 480);
    file ("out.wav").deleteFile();

    const juce::String damaged = "chunk is not well-formed UTF-8 XML";
    expectRefused ({
        { { withChunk ("cut.wav", "axml", "<axml><dc:title>t\xf0"), out }, 1, "its 'axml' " + damaged },
        { { withChunk ("latin1.wav", "iXML", declaration + "<BWFXML>Caf\xe9</BWFXML>"), out }, 1, "its 'iXML' " + damaged },
        { { withChunk ("deep.wav", "iXML", deep), out }, 1, "its 'iXML' " + damaged },
        { { withChunk ("pi.wav", "iXML", "<BWFXML><?pi?>text</BWFXML>"), out }, 1, "its 'iXML' " + damaged },
    }, { "plain.wav", "good.wav", "cut.wav", "latin1.wav", "deep.wav", "pi.wav" });
}

TEST_F (RenderTool, RefusesOptionsThatDoNotApply)
{
    const auto input = writeWav ("in.wav", 2, 4800, [] (int, int) { return 0.1f; }).getFullPathName();
    const auto out = file ("out.wav").getFullPathName();
    const auto preset = file ("p.preset").getFullPathName();
    const auto demo = file ("demo").getFullPathName();
    const auto png = file ("x.png").getFullPathName();
    const juce::String saving = "does not apply to saving a preset without INPUT and OUTPUT";

    expectRefused ({
        { { "--demo", demo, "--save-preset", preset }, 2, "--save-preset does not apply to --demo" },
        { { "--demo", demo, "--quiet" }, 2, "--quiet does not apply to --demo" },
        { { "--list-params", "--save-preset", preset }, 2, "--save-preset does not apply to --list-params" },
        { { "--list-params", "--set", "depth=10" }, 2, "--set does not apply to --list-params" },
        { { "--list-presets", "--preset", "Chorus Silk" }, 2, "--preset does not apply to --list-presets" },
        { { "--list-presets", "--list-params" }, 2, "--list-presets and --list-params cannot be combined" },
        { { "--snapshot", png, "--block", "256" }, 2, "--block does not apply to --snapshot" },
        { { "--snapshot", png, "--save-preset", preset }, 2, "--save-preset does not apply to --snapshot" },
        { { "--scale", "85", input, out }, 2, "--scale does not apply to rendering" },
        { { "--set", "depth=10", "--save-preset", preset, "--quiet" }, 2, "--quiet " + saving },
        { { "--save-preset", preset, "--change", "10:depth=5" }, 2, "--change " + saving },
        { { "--save-preset", preset, "--bpm", "120", "--playing" }, 2, "--bpm " + saving },
        { { "--demo", demo, "--list-params" }, 2, "--demo and --list-params cannot be combined" },
        { { "--snapshot", png, "--demo", demo }, 2, "--snapshot and --demo cannot be combined" },
        { { "--demo", demo, input, out }, 2, "--demo takes no INPUT or OUTPUT" },
        { { "--block", "256", "--block", "512", input, out }, 2, "--block is given twice" },
        { { "--set", "depth=10", "--set", "depth=20", input, out }, 2, "depth is set twice" },
        { { "--change", "100:mix=10", "--change", "100:mix=20", input, out }, 2, "--change sets mix twice at frame 100" },
        { { "--change", "4800:depth=10", input, out }, 2, "--change at frame 4800 is past the end of the input (4800 frames)" },
        { { "--save-preset", out, input, out }, 2, "--save-preset must not name the input or the output" },
        { { "--set", "depth=10" }, 2, "expected INPUT and OUTPUT" },
    }, { "in.wav" });
}

TEST_F (RenderTool, MonoInputGivesStereoFloatOutputAtItsRate)
{
    const auto input = writeWav ("mono.wav", 1, 22050, [] (int, int i) { return 0.4f * std::sin (0.03f * static_cast<float> (i)); }, 44100.0);
    const auto output = file ("out.wav");
    const auto result = run ({ "--quiet", "--set", "mode=Tremolo", "--set", "depth=100", "--set", "stereo=50",
                               input.getFullPathName(), output.getFullPathName() });
    ASSERT_EQ (result.status, 0) << result.output;

    double sampleRate = 0.0;
    int bits = 0;
    const auto audio = readWav (output, &sampleRate, &bits);
    EXPECT_EQ (audio.getNumChannels(), 2);
    EXPECT_EQ (audio.getNumSamples(), 22050);
    EXPECT_EQ (sampleRate, 44100.0);
    EXPECT_EQ (bits, 32);
    // Both channels come from the one input, half a cycle apart in their tremolo.
    float difference = 0.0f;
    for (int i = 0; i < audio.getNumSamples(); ++i)
        difference = std::max (difference, std::abs (audio.getSample (0, i) - audio.getSample (1, i)));
    EXPECT_GT (difference, 0.1f);
    expectNothingWrittenBut ({ "mono.wav", "out.wav" });
}

TEST_F (RenderTool, ChangeLandsOnItsFrameAndRamps)
{
    // A constant input through the flanger: wet and dry are both the input, so the output
    // is 1 + 0.35 x mix, and the mix moves from 0 to 1 over 50 ms from frame 4000 on.
    const auto input = writeWav ("dc.wav", 2, 12000, [] (int, int) { return 0.5f; });
    const auto output = file ("out.wav");
    const auto result = run ({ "--quiet", "--set", "mode=Flanger", "--set", "mix=0", "--block", "512", "--change",
                               "4000:mix=100", input.getFullPathName(), output.getFullPathName() });
    ASSERT_EQ (result.status, 0) << result.output;
    const auto audio = readWav (output);
    ASSERT_EQ (audio.getNumSamples(), 12000);

    auto mixAt = [&] (int frame) { return (audio.getSample (0, frame) / 0.5f - 1.0f) / 0.35f; };
    EXPECT_NEAR (mixAt (3999), 0.0f, 1.0e-4f);
    EXPECT_NEAR (mixAt (4000), 1.0f / 2400.0f, 1.0e-4f); // the first step lands on the change frame
    EXPECT_NEAR (mixAt (4000 + 1199), 0.5f, 1.0e-3f);
    EXPECT_NEAR (mixAt (4000 + 2399), 1.0f, 1.0e-4f);
    EXPECT_NEAR (mixAt (11999), 1.0f, 1.0e-4f);
}

TEST_F (RenderTool, PresetsRoundTripAndParametersAreListed)
{
    const auto input = writeWav ("in.wav", 2, 9600, [] (int c, int i) { return 0.3f * std::sin (0.02f * static_cast<float> (i * (c + 1))); });
    const auto preset = file ("phaser.preset");
    ASSERT_EQ (run ({ "--quiet", "--set", "mode=Phaser", "--set", "feedback=-40", "--set", "note=1/8T", "--save-preset",
                      preset.getFullPathName(), input.getFullPathName(), file ("a.wav").getFullPathName() })
                   .status,
               0);
    ASSERT_EQ (run ({ "--quiet", "--preset", preset.getFullPathName(), input.getFullPathName(), file ("b.wav").getFullPathName() }).status, 0);

    const auto a = readWav (file ("a.wav")), b = readWav (file ("b.wav"));
    ASSERT_EQ (a.getNumSamples(), b.getNumSamples());
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            ASSERT_EQ (a.getSample (c, i), b.getSample (c, i));

    // Without audio files the state is saved alone, the same as while rendering; a loaded
    // preset with a setting on top saves the sum of both.
    const auto alone = file ("alone.preset");
    const auto result = run ({ "--set", "mode=Phaser", "--set", "feedback=-40", "--set", "note=1/8T", "--save-preset",
                               alone.getFullPathName() });
    ASSERT_EQ (result.status, 0) << result.output;
    juce::MemoryBlock saved, savedAlone;
    ASSERT_TRUE (preset.loadFileAsData (saved) && alone.loadFileAsData (savedAlone));
    EXPECT_EQ (saved, savedAlone);

    const auto layered = file ("layered.preset");
    ASSERT_EQ (run ({ "--preset", alone.getFullPathName(), "--set", "depth=20", "--save-preset", layered.getFullPathName() }).status, 0);
    juce::MemoryBlock block;
    ASSERT_TRUE (layered.loadFileAsData (block) && block.getSize() > 9);
    const auto state = juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, static_cast<int> (block.getSize()) - 9);
    EXPECT_TRUE (state.contains ("id=\"feedback\" value=\"-40") && state.contains ("id=\"depth\" value=\"20")) << state;

    const auto listing = run ({ "--list-params" });
    EXPECT_EQ (listing.status, 0);
    EXPECT_EQ (juce::StringArray::fromLines (listing.output.trim()).size(), 12);
    EXPECT_TRUE (listing.output.contains (juce::String ("choice: " + modeChoices() + "; default Chorus")));
    EXPECT_TRUE (listing.output.contains ("-24 to 12 dB"));
}

TEST_F (RenderTool, FactoryPresetsByName)
{
    const auto listing = run ({ "--list-presets" });
    ASSERT_EQ (listing.status, 0);
    juce::StringArray expected;
    for (const auto& preset : presets::kFactory)
        expected.add (toJuceString (preset.name));
    EXPECT_EQ (juce::StringArray::fromLines (listing.output.trim()), expected);

    // Each name, in any letter case, gives the preset's values; `bypass` is left alone.
    for (const auto& preset : presets::kFactory)
    {
        const auto saved = file ("saved.preset");
        const auto result = run ({ "--preset", toJuceString (preset.name).toLowerCase(), "--set", "bypass=Bypass", "--save-preset",
                                   saved.getFullPathName() });
        ASSERT_EQ (result.status, 0) << result.output;
        juce::MemoryBlock block;
        ASSERT_TRUE (saved.loadFileAsData (block));
        const auto xml = ModulationProcessor::parseState (block.getData(), static_cast<int> (block.getSize()));
        ASSERT_NE (xml, nullptr);

        auto values = presets::values (preset);
        values[params::bypass] = 1.0f;
        for (size_t i = 0; i < values.size(); ++i)
        {
            const auto* element = xml->getChildByAttribute ("id", toJuceString (params::kTable[i].id));
            ASSERT_NE (element, nullptr);
            EXPECT_NEAR (element->getDoubleAttribute ("value"), values[i], 1.0e-4) << preset.name << ": " << params::kTable[i].id;
        }
    }
}

TEST_F (RenderTool, SnapshotIsTheHostWindowAtEveryScale)
{
    // The user's window-size file says 75 %; the snapshot follows --scale and neither
    // reads nor writes that file.
    const auto config = file ("config");
    const auto sizeFile = config.getChildFile ("Tessavane").getChildFile ("window-size.txt");
    sizeFile.create();
    sizeFile.replaceWithText ("75");
    const auto environment = "XDG_CONFIG_HOME=" + config.getFullPathName();

    struct Case
    {
        const char* scale;
        int width, height;
    };
    for (const auto& c : { Case { "100", 780, 650 }, Case { "85", 663, 556 }, Case { "75", 585, 494 } })
    {
        const auto png = file (juce::String ("editor-") + c.scale + ".png");
        const auto result = run ({ "--snapshot", png.getFullPathName(), "--scale", c.scale, "--set", "mode=Vibrato" }, environment);
        ASSERT_EQ (result.status, 0) << result.output;
        const auto image = juce::ImageFileFormat::loadFrom (png);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), c.width) << c.scale;
        EXPECT_EQ (image.getHeight(), c.height) << c.scale;
    }
    EXPECT_EQ (sizeFile.loadFileAsString(), "75");
    EXPECT_EQ (run ({ "--snapshot", file ("x.png").getFullPathName(), "--scale", "90" }).status, 2);
}

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
