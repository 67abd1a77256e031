// tess-render run as a separate process, as a user would run it.

#include "Processor.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// "Chorus, Flanger, ...": the mode's choices as tess-render lists them.
std::string modeChoices()
{
    // Joins the choices straight from the parameter table, so the messages expected below follow
    // the table when a mode is added or renamed. The separator is put before each choice but the
    // first, which leaves no trailing comma.
    std::string list;
    const auto& modes = params::kTable[params::mode];
    for (int i = 0; i < modes.numChoices; ++i)
        list += (i > 0 ? ", " : "") + std::string (modes.choices[(size_t) i]);
    return list;
}
} // namespace

namespace
{
// What one finished process left behind. Tests print `output` after a failed check, so that the
// tool's own message shows up in the test log.
struct Result
{
    // The process's exit code, or -1 when it could not be started at all, which matches none of
    // the codes the tests expect.
    int status;
    // Standard output and standard error together, in one string.
    juce::String output;
};

// Runs a command to its end and collects its exit code and output. The program and its arguments
// are passed as a list, with no shell between, so a path or a preset name with spaces stays one
// argument.
Result runCommand (const juce::StringArray& command)
{
    juce::ChildProcess process;
    // Both streams are captured, so a test that expects empty output also proves that nothing went
    // to standard error.
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return { -1, "could not start" };
    // The output is read to its end before the wait. The other way round, a process that fills the
    // pipe would block on writing while this one waits for it to exit.
    const auto output = process.readAllProcessOutput();
    // The exit code is defined only once the process has ended, and its output can end slightly
    // earlier, hence a wait between the two.
    process.waitForProcessToFinish (60000);
    return { static_cast<int> (process.getExitCode()), output };
}

// Runs tess-render with the given arguments. `environment` is a single NAME=value assignment, or
// empty to pass on the test's own environment as it is.
Result run (const juce::StringArray& args, const juce::String& environment = {})
{
    juce::StringArray command;
    // `env` sets the variable and then becomes the program named after it, so the exit code is
    // still that of tess-render. The assignment must therefore come ahead of the program's path.
    if (environment.isNotEmpty())
        command.addArray ({ "env", environment });
    command.add (TESS_RENDER_PATH);
    command.addArray (args);
    return runCommand (command);
}

// Gives each test a temporary folder of its own, with helpers that write input files there, run
// the tool and read back what it made. As tests share no files, expectNothingWrittenBut can treat
// an unlisted name in the folder as a leftover of the test's own commands.
class RenderTool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // createTempFile only picks an unused name and creates nothing; the folder exists from the
        // next line on.
        folder = juce::File::createTempFile ("tess-render-test");
        folder.createDirectory();
    }

    // GoogleTest calls this after a failed ASSERT too, so the folder goes away whatever the
    // outcome. Files have to be deletable by then, which is why a test that takes away permissions
    // gives them back.
    void TearDown() override { folder.deleteRecursively(); }

    // Only builds a path inside the folder. The file need not exist, and nothing is created.
    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    // tess-render given `--preset ARGUMENT --set bypass=Bypass` saves a preset that holds
    // the factory preset's values, with `bypass` on.
    void expectSavedPreset (const juce::String& argument, const presets::Preset& preset) const
    {
        // Names the preset in failure messages, since callers run this in a loop. A failed ASSERT
        // in here returns from this helper alone, and the caller's loop goes on to the next
        // preset.
        SCOPED_TRACE (preset.name);
        // The same name serves for each preset in a loop, so from the second call on the tool has
        // to replace an existing file.
        const auto saved = file ("saved.preset");
        const auto result = run ({ "--preset", argument, "--set", "bypass=Bypass", "--save-preset", saved.getFullPathName() });
        ASSERT_EQ (result.status, 0) << result.output;
        juce::MemoryBlock block;
        ASSERT_TRUE (saved.loadFileAsData (block));
        // The saved file is loaded by the plug-in's own code in this process, which checks that
        // the block is one the plug-in accepts as its state, not merely that the tool can read its
        // own files.
        ModulationProcessor restored;
        restored.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
        auto values = presets::values (preset);
        // The command line turned `bypass` on, so the expected values need it too. The rest of the
        // table must come from the preset, which the loop checks for each index.
        values[params::bypass] = 1.0f;
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR (restored.rawValue (static_cast<params::Index> (i)), values[i], 1.0e-4) << params::kTable[i].id;
    }

    // Writes an audio file of the given channels, each channel a function of the frame.
    juce::File writeAudio (const juce::String& name, juce::AudioFormat&& format, int bits, int channels, int frames,
                           std::function<float (int, int)> sample, double sampleRate = 48000.0) const
    {
        // createOutputStream continues at the end of a file that exists, so a name should be
        // written once per test; a second call with the same name would append.
        const auto target = file (name);
        juce::AudioBuffer<float> buffer (channels, frames);
        // The buffer is filled channel by channel, each in frame order. A `sample` function that
        // draws random numbers therefore gives the whole first channel before the second.
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < frames; ++i)
                buffer.setSample (c, i, sample (c, i));
        auto stream = target.createOutputStream();
        // The writer takes the stream as a plain pointer and owns it only if it was created. Until
        // that is known, `stream` keeps the ownership.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (stream.get(), sampleRate, static_cast<unsigned> (channels), bits, {}, 0));
        if (writer != nullptr)
        {
            // The writer now deletes the stream. Without the release it would be deleted twice. If
            // no writer was made, this is skipped and `stream` cleans up by itself.
            stream.release();
            writer->writeFromAudioSampleBuffer (buffer, 0, frames);
        }
        // `writer` is destroyed as the function returns, and that completes the header and closes
        // the file. Callers may read the file at once, but code placed before this return could
        // not.
        return target;
    }

    // The same as a 24-bit WAV file.
    juce::File writeWav (const juce::String& name, int channels, int frames, std::function<float (int, int)> sample,
                         double sampleRate = 48000.0) const
    {
        // 24 bits keep rounding near 1e-7, well under the tolerances used in the tests that
        // compare samples.
        return writeAudio (name, juce::WavAudioFormat(), 24, channels, frames, std::move (sample), sampleRate);
    }

    // An audio file of any format read here; empty when it cannot be read.
    static juce::AudioBuffer<float> readAudio (const juce::File& source, double* sampleRate = nullptr, int* bits = nullptr)
    {
        juce::AudioFormatManager formats;
        // Registers JUCE's standard formats, WAV, AIFF and FLAC among them, and lets the file
        // decide which reader is used. The output tests check the format itself separately.
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (source));
        // The empty buffer has no channels and no samples, so a test that checks the length before
        // it reads samples fails cleanly on an unreadable file. `sampleRate` and `bits` stay
        // untouched in that case, so callers should set them to a value that cannot pass.
        if (reader == nullptr)
            return {};
        juce::AudioBuffer<float> buffer (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
        // Both flags are set so that the left and the right channel are read. Whole-number formats
        // arrive as floats in the range -1 to 1.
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
        // Looks at files and folders directly in the test folder, without going into them. Names
        // in `allowed` that do not exist are not reported: the check is for extra entries, not for
        // missing ones.
        for (const auto& entry : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            EXPECT_TRUE (allowed.contains (entry.getFileName())) << "left behind: " << entry.getFileName();
    }

    // One command that must fail, with what it must say. The tables use status 2 for a command
    // line that is wrong in itself and status 1 when a file or preset it names cannot be used.
    struct Refusal
    {
        // The arguments after the program's own path, as `run` takes them.
        juce::StringArray args;
        int status;
        // Text that must occur somewhere in the output. It need not be the whole line, so a case
        // can quote just the part that matters to it.
        juce::String message;
    };

    // Each command fails with its status and one line containing its message, and
    // leaves nothing but the given files behind.
    void expectRefused (std::initializer_list<Refusal> cases, const juce::StringArray& files) const
    {
        // The cases run in order in one folder, which is checked after each. A leftover is thus
        // first reported under the command that made it, and then again by the cases that follow.
        for (const auto& c : cases)
        {
            const auto result = run (c.args);
            SCOPED_TRACE (c.args.joinIntoString (" "));
            EXPECT_EQ (result.status, c.status) << result.output;
            EXPECT_TRUE (result.output.startsWith ("tess-render: ")) << result.output;
            EXPECT_TRUE (result.output.contains (c.message)) << result.output;
            // trimEnd takes off the newline that ends the message, so one still found in the text
            // means a second line.
            EXPECT_EQ (result.output.trimEnd().indexOfChar ('\n'), -1) << "more than one line: " << result.output;
            expectNothingWrittenBut (files);
        }
    }

    // Unset until SetUp has run, so it cannot be used in a fixture constructor.
    juce::File folder;
};
} // namespace

TEST_F (RenderTool, BadInputGivesOneClearLineAndNoOutput)
{
    // A sound stereo file. It is the input for cases whose mistake lies elsewhere, so that the
    // refusal cannot be blamed on the audio.
    const auto input = writeWav ("in.wav", 2, 4800, [] (int, int i) { return 0.3f * std::sin (0.05f * static_cast<float> (i)); });
    const auto quad = writeWav ("quad.wav", 4, 480, [] (int, int) { return 0.1f; });
    file ("notes.txt").replaceWithText ("not audio");
    file ("bad.preset").replaceWithText ("VC2!garbage");
    // The cases share this output name, and it is left out of the list of allowed files: had one
    // refused command written it, the check after that command would fail.
    const auto out = file ("out.wav").getFullPathName();
    const auto missingFolder = file ("missing").getChildFile ("out.wav").getFullPathName();

    // Damaged inputs: cut short, a data chunk that claims 2 GB, and noise behind FLAC's magic.
    juce::MemoryBlock wav;
    ASSERT_TRUE (input.loadFileAsData (wav));
    // Written before the same bytes are altered below, so this copy has an honest header and is
    // merely cut to half its length.
    file ("truncated.wav").replaceWithData (wav.getData(), wav.getSize() / 2);
    auto* bytes = static_cast<char*> (wav.getData());
    const char tag[] = "data";
    // `tag` has five bytes with its terminating zero, and `tag + 4` leaves that out of the search.
    // When the tag is not found, the result equals the size of the block, which the next check
    // turns into a failure before anything is written there.
    const auto data = std::search (bytes, bytes + wav.getSize(), tag, tag + 4) - bytes;
    ASSERT_LT (static_cast<size_t> (data), wav.getSize());
    // A RIFF chunk is a four-byte name followed by its length, lowest byte first. The four bytes
    // after the name become f0 ff ff 7f, which is 0x7ffffff0 or 2147483632, the number that the
    // expected message quotes.
    for (int k = 0; k < 4; ++k)
        bytes[data + 4 + k] = static_cast<char> (0x7ffffff0u >> (8 * k));
    file ("huge.wav").replaceWithData (wav.getData(), wav.getSize());
    juce::MemoryOutputStream flac;
    flac << "fLaC";
    // A fixed seed gives the same noise in each run, so a failure can be repeated.
    juce::Random random (11);
    for (int i = 0; i < 4000; ++i)
        flac.writeByte (static_cast<char> (random.nextInt (256)));
    file ("noise.flac").replaceWithData (flac.getData(), flac.getDataSize());

    // The folder `missing` does not exist and is not an allowed name, so a tool that created it to
    // hold its output would fail the check as well.
    const auto preset = file ("missing").getChildFile ("p.preset").getFullPathName();
    // Damaged files come first, then wrong option values, then files and presets that cannot be
    // used. A number has to be valid as a whole: `5,5` is refused rather than read as 5, and an
    // exponent beyond the range of a double is not taken for infinity.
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
        { { input.getFullPathName(), missingFolder }, 1, "cannot write " + missingFolder + ": no such folder" },
        { { "--preset", file ("bad.preset").getFullPathName(), input.getFullPathName(), out }, 1, "corrupt preset" },
        { { "--preset", file ("absent.preset").getFullPathName(), input.getFullPathName(), out }, 1, "cannot read preset" },
        { { "--preset", "Chorus Nonesuch", input.getFullPathName(), out }, 1, "nor is it a factory preset's name" },
        // The preset's folder is checked before the audio is rendered.
        { { "--save-preset", preset, input.getFullPathName(), out }, 1, "no such folder" },
        { { "--set", "depth=10", "--save-preset", preset }, 1, "no such folder" },
    }, { "in.wav", "quad.wav", "notes.txt", "bad.preset", "truncated.wav", "huge.wav", "noise.flac" });

    // An argument that is not UTF-8, made by the shell (no JUCE string can hold one).
    juce::ChildProcess process;
    // The shell takes the first argument after the script as $0, here the tool's path, and the
    // next as $1, the preset's path. printf turns \353 into the single byte 0xEB, which opens a
    // three-byte UTF-8 sequence that never continues. Through `exec` the tool replaces the shell,
    // so the exit code read below is its own.
    ASSERT_TRUE (process.start ({ "sh", "-c", "exec \"$0\" --set \"$(printf 'mode=\\353')\" --save-preset \"$1\"", TESS_RENDER_PATH,
                                  file ("p.preset").getFullPathName() },
                                juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    const auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    EXPECT_EQ (process.getExitCode(), 2u) << output;
    // Arguments are counted from 1 after the program's name: --set is the first, and its value the
    // second. The comparison is with the whole output, so the bad byte must not be echoed.
    EXPECT_EQ (output, "tess-render: argument 2 is not valid UTF-8\n");
    EXPECT_FALSE (file ("p.preset").exists());
}

// JUCE's readers parse every kind of metadata chunk (XML, text, markers, loop tags) with
// code that trusts its input, and the audio-file fuzzer found faults in several of them.
// tess-render uses none of it: its readers never see those chunks, whatever they hold.
TEST_F (RenderTool, MetadataChunksNeverReachJucesReaders)
{
    // A file with more chunks at its end, and the RIFF or FORM length to match.
    const auto withChunks = [this] (const juce::File& source, const juce::String& name, bool bigEndian,
                                    const std::vector<std::pair<const char*, std::string>>& chunks)
    {
        juce::MemoryBlock bytes;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this lambda
        // returns a file.
        EXPECT_TRUE (source.loadFileAsData (bytes));
        juce::MemoryOutputStream out;
        out.write (bytes.getData(), bytes.getSize());
        // WAV stores numbers with the lowest byte first, AIFF with the highest. The chunk layout
        // is otherwise the same, so one lambda serves both.
        const auto put32 = [&out, bigEndian] (juce::uint32 value)
        { bigEndian ? out.writeIntBigEndian (static_cast<int> (value)) : out.writeInt (static_cast<int> (value)); };
        for (const auto& [id, body] : chunks)
        {
            out.write (id, 4);
            // The length field counts the body without its padding. A three-byte `bext` body is
            // announced as 3, and a zero byte follows it so that the next chunk starts at an even
            // offset; without that byte a reader would look for the next name one byte too late.
            put32 (static_cast<juce::uint32> (body.size()));
            out.write (body.data(), body.size());
            if (body.size() % 2 != 0)
                out.writeByte (0);
        }
        auto result = out.getMemoryBlock();
        // The outer length covers what follows the first eight bytes, which are the file's RIFF or
        // FORM name and this field. It has to be renewed after the chunks are added, or the file
        // would contradict its own header and could be refused for that instead.
        const auto length = static_cast<juce::uint32> (result.getSize() - 8);
        // Writes the length over bytes 4 to 7. For AIFF k = 0 takes the top byte, for WAV the
        // lowest.
        for (int k = 0; k < 4; ++k)
            result[4 + k] = static_cast<char> (bigEndian ? length >> (8 * (3 - k)) : length >> (8 * k));
        file (name).replaceWithData (result.getData(), result.getSize());
        return file (name);
    };

    const auto wav = writeWav ("plain.wav", 1, 480, [] (int i, int) { return 0.1f * static_cast<float> (i % 7); });
    // The two channels differ by 0.01 throughout, so the comparison below would notice if they
    // were swapped or merged.
    const auto aiff = writeAudio ("plain.aiff", juce::AiffAudioFormat(), 16, 2, 480, [] (int c, int i) { return 0.01f * static_cast<float> (i % 50 - c); });
    // 100000 elements, each opened inside the one before and none closed: 300000 bytes of text
    // that would take a recursive parser 100000 levels deep.
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    // Starts with a 16-bit count of 65535 and has six bytes after it. The strings are built with
    // explicit lengths because a zero byte would otherwise end them early.
    const std::string markerCountingPastItsEnd = std::string ("\xff\xff", 2) + std::string (6, '\0');
    // The fuzzer's file holds two 16-bit frames, 16 and -16.
    juce::AudioBuffer<float> twoFrames (1, 2);
    // 16-bit samples are read as fractions of 32768, so 16 becomes about 0.000488.
    twoFrames.setSample (0, 0, 16.0f / 32768.0f);
    twoFrames.setSample (0, 1, -16.0f / 32768.0f);
    // Each entry pairs a file with the audio that must come out of it. For the files built here,
    // that is the plain file read before the chunks were added. The `LIST` text ends in a length
    // of 0x7fffffff with nothing behind it, and the `cue ` count is 0xffffffff with no entries.
    const std::pair<juce::File, juce::AudioBuffer<float>> inputs[] {
        { withChunks (wav, "xml.wav", false, { { "iXML", "\xef\xbb\xbf<?xml version=\"1.0\"?><BWFXML><NOTE>Caf\xc3\xa9</NOTE></BWFXML>" },
                                               { "axml", "<axml><dc:title>t\xf0" },
                                               { "iXML", "<BWFXML>Caf\xe9</BWFXML>" },
                                               { "iXML", deep },
                                               { "axml", "<BWFXML><?pi?>text</BWFXML>" },
                                               { "axml", "<lablaxmlO>\x01&#x" } }),
          readAudio (wav) },
        { withChunks (wav, "text.wav", false, { { "LIST", std::string ("INFOINAM\xff\xff\xff\x7f", 12) },
                                                { "bext", std::string (3, '\xe9') },
                                                { "cue ", std::string ("\xff\xff\xff\xff", 4) },
                                                { "smpl", std::string (40, '\xff') } }),
          readAudio (wav) },
        { withChunks (aiff, "markers.aiff", true, { { "MARK", markerCountingPastItsEnd },
                                                    { "COMT", markerCountingPastItsEnd },
                                                    { "cate", std::string (4, '\xff') },
                                                    { "basc", std::string (2, '\0') } }),
          readAudio (aiff) },
        // Found by the audio-file fuzzer: two 'axml' chunks ending in an unfinished
        // character reference took JUCE's XML reader past the end of the text.
        { juce::File (TESS_TEST_DATA_DIR).getSiblingFile ("fuzz").getChildFile ("corpus/audio-file/axml-unterminated-reference.wav"),
          twoFrames },
    };

    for (const auto& [input, expected] : inputs)
    {
        SCOPED_TRACE (input.getFileName());
        const auto out = file ("out.wav");
        // The run has to succeed: strange metadata is no reason to refuse a file whose audio is
        // sound.
        const auto result = run ({ "--quiet", "--set", "mode=Tremolo", "--set", "depth=0", input.getFullPathName(), out.getFullPathName() });
        ASSERT_EQ (result.status, 0) << result.output;
        const auto audio = readAudio (out);
        // Has to hold before the samples are compared, as the loop takes its length from `audio`
        // and uses the same index in `expected`.
        ASSERT_EQ (audio.getNumSamples(), expected.getNumSamples());
        // The tremolo at no depth only passes the audio through (a mono input to both sides).
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                ASSERT_NEAR (audio.getSample (c, i), expected.getSample (std::min (c, expected.getNumChannels() - 1), i), 1.0e-6f);
        // Removes the result so that the next input cannot pass on the strength of this one's
        // output.
        out.deleteFile();
    }
}

TEST_F (RenderTool, CutShortOrDamagedInputIsRefusedInEveryFormat)
{
    // Noise compresses badly, so that a cut lands well inside the audio.
    juce::Random random (5);
    const auto flac = writeAudio ("in.flac", juce::FlacAudioFormat(), 16, 2, 48000, [&random] (int, int) { return random.nextFloat() - 0.5f; });
    const auto aiff = writeAudio ("in.aiff", juce::AiffAudioFormat(), 16, 1, 4800, [] (int, int i) { return 0.001f * static_cast<float> (i % 100); });
    juce::MemoryBlock flacBytes, aiffBytes;
    ASSERT_TRUE (flac.loadFileAsData (flacBytes) && aiff.loadFileAsData (aiffBytes));

    file ("cut.flac").replaceWithData (flacBytes.getData(), flacBytes.getSize() * 6 / 10);
    // The first 1000 bytes still contain FLAC's stream header, which is why the message can say
    // that 48000 frames were announced.
    file ("stub.flac").replaceWithData (flacBytes.getData(), 1000);
    // A copy, so that `flacBytes` keeps the intact file.
    auto flipped = flacBytes;
    // One bit changes in the middle of the compressed audio. The size and the header stay right,
    // so the damage shows only when the audio is decoded; the expected message accordingly says
    // damaged, not truncated.
    flipped[flipped.getSize() / 2] ^= 0x10;
    file ("flipped.flac").replaceWithData (flipped.getData(), flipped.getSize());
    // Has to be written before the header is altered below, so that this file is wrong in its
    // length alone. The whole file has 54 bytes of headers and 4800 frames of two bytes, 9654 in
    // all, and half of that is 4827: the two numbers in the expected message.
    file ("cut.aiff").replaceWithData (aiffBytes.getData(), aiffBytes.getSize() / 2);
    // An AIFF whose header announces twice the frames its sound data holds.
    auto* bytes = static_cast<char*> (aiffBytes.getData());
    const char tag[] = "COMM";
    // As with the WAV file above, a missing tag gives the size of the block, and the check that
    // follows stops the test.
    const auto comm = std::search (bytes, bytes + aiffBytes.getSize(), tag, tag + 4) - bytes;
    ASSERT_LT (static_cast<size_t> (comm), aiffBytes.getSize());
    // In a COMM chunk the name, the length and the channel count take 4 + 4 + 2 bytes, so the
    // frame count is at offset 10, highest byte first. 9600 is 0x2580 and is written as 00 00 25
    // 80, while the sound data still holds 4800 frames.
    for (int k = 0; k < 4; ++k)
        bytes[comm + 10 + k] = static_cast<char> (9600u >> (8 * (3 - k)));
    file ("longer.aiff").replaceWithData (aiffBytes.getData(), aiffBytes.getSize());

    // The whole FLAC file renders to its full length.
    const auto out = file ("out.wav");
    // The intact file must be accepted, or the refusals below would prove nothing about damage.
    const auto whole = run ({ "--quiet", flac.getFullPathName(), out.getFullPathName() });
    ASSERT_EQ (whole.status, 0) << whole.output;
    EXPECT_EQ (readAudio (out).getNumSamples(), 48000);
    // expectRefused does not allow out.wav, so the good result has to go before the refusals
    // start.
    out.deleteFile();

    // Gives the full path of a file in the test folder, to keep the table short.
    const auto refused = [this] (const char* name) { return file (name).getFullPathName(); };
    expectRefused ({
        { { refused ("cut.flac"), out.getFullPathName() }, 1, "the file is truncated or damaged (it announces 48000 frames, " },
        { { refused ("stub.flac"), out.getFullPathName() }, 1, "the file is truncated or damaged (it announces 48000 frames, " },
        { { refused ("flipped.flac"), out.getFullPathName() }, 1, "the file is damaged (" },
        { { refused ("cut.aiff"), out.getFullPathName() }, 1, "the file is truncated or damaged (its header claims 9654 bytes, the file has 4827)" },
        { { refused ("longer.aiff"), out.getFullPathName() }, 1, "the file is truncated or damaged (it announces 9600 frames, its sound data holds 4800)" },
    }, { "in.flac", "in.aiff", "cut.flac", "stub.flac", "flipped.flac", "cut.aiff", "longer.aiff" });
}

TEST_F (RenderTool, OutputIsWrittenInTheFormatItsNameSays)
{
    // sox, the command-line tool, warns about headers that common readers find wanting.
    if (runCommand ({ "sox", "--version" }).status != 0)
        FAIL() << "sox is missing (scripts/install-deps.sh installs it)";

    // The channels have different pitches, 0.02 and 0.03 radians a frame, so a format that swapped
    // them would not match the reference.
    const auto input = writeWav ("in.wav", 2, 4800, [] (int c, int i) { return 0.7f * std::sin (0.01f * static_cast<float> (i * (c + 2))); });
    struct Case
    {
        // The output's name. Its ending is what selects the format, since no option does.
        const char* name;
        const char* magic; // the first four bytes
        // The sample size expected in the file: 32 for WAV and 24 for the others.
        int bits;
    };
    // Holds the first case's audio, the 32-bit WAV. The other formats are compared with it, so the
    // WAV case has to stay first for the finest samples to serve as the yardstick.
    juce::AudioBuffer<float> reference;
    // The upper-case name checks that the ending is recognised in either letter case.
    for (const auto& c : { Case { "out.wav", "RIFF", 32 }, Case { "out.aiff", "FORM", 24 }, Case { "OUT.AIF", "FORM", 24 },
                           Case { "out.flac", "fLaC", 24 } })
    {
        SCOPED_TRACE (c.name);
        const auto output = file (c.name);
        const auto result = run ({ "--quiet", "--set", "mode=Chorus", input.getFullPathName(), output.getFullPathName() });
        ASSERT_EQ (result.status, 0) << result.output;

        juce::MemoryBlock bytes;
        ASSERT_TRUE (output.loadFileAsData (bytes));
        EXPECT_EQ (std::string (static_cast<const char*> (bytes.getData()), 4), c.magic);
        int bits = 0;
        const auto audio = readAudio (output, nullptr, &bits);
        EXPECT_EQ (bits, c.bits);
        // The buffer is empty until the first pass fills it. That pass then compares the audio
        // with itself, and the later ones with the WAV.
        if (reference.getNumSamples() == 0)
            reference = audio;
        ASSERT_EQ (audio.getNumChannels(), 2);
        ASSERT_EQ (audio.getNumSamples(), reference.getNumSamples());
        // A 24-bit step is about 1.2e-7, so the tolerance of 1e-6 leaves room for rounding to 24
        // bits but not for a different scale or a shift by a frame.
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                ASSERT_NEAR (audio.getSample (channel, i), reference.getSample (channel, i), 1.0e-6f);

        // `--i` prints what sox finds in the header. Its warnings go to standard error, which
        // runCommand collects along with the rest, so the search for "warn" sees them.
        const auto sox = runCommand ({ "sox", "--i", output.getFullPathName() });
        EXPECT_EQ (sox.status, 0) << sox.output;
        EXPECT_FALSE (sox.output.containsIgnoreCase ("warn")) << sox.output;
        EXPECT_TRUE (sox.output.contains ("Channels       : 2")) << sox.output;
    }
}

TEST_F (RenderTool, AFolderAsOutputIsLeftAlone)
{
    const auto input = writeWav ("in.wav", 2, 4800, [] (int, int) { return 0.1f; }).getFullPathName();
    // One folder is empty and one is not, because an empty folder could be deleted and replaced by
    // a file without any error from the system.
    file ("empty.wav").createDirectory();
    // Creating the file also creates its parent, so `full.wav` becomes a folder with one entry.
    file ("full.wav").getChildFile ("inside.txt").create();
    for (const auto* name : { "empty.wav", "full.wav" })
    {
        SCOPED_TRACE (name);
        const auto folderPath = file (name).getFullPathName();
        const auto result = run ({ "--quiet", input, folderPath });
        EXPECT_EQ (result.status, 1) << result.output;
        EXPECT_EQ (result.output, "tess-render: cannot write " + folderPath + ": it is a folder\n");
        // Together with the counts after the loop, this shows that neither folder was replaced,
        // emptied or used to hold a temporary file.
        EXPECT_TRUE (file (name).isDirectory());
    }
    EXPECT_EQ (file ("empty.wav").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_EQ (file ("full.wav").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    // Saving a preset without audio has to refuse a folder in the same way as writing audio does.
    const auto preset = run ({ "--set", "depth=10", "--save-preset", file ("empty.wav").getFullPathName() });
    EXPECT_EQ (preset.status, 1);
    EXPECT_TRUE (preset.output.contains (": it is a folder")) << preset.output;
}

// Each cause as the system reports it. Permissions do not stop the superuser, so as the
// superuser the tool runs as "nobody"; file systems that are full or read-only are mounted
// in a mount namespace of the tool's own, where the system allows one.
TEST_F (RenderTool, WriteFailuresNameTheirCause)
{
    // One second of stereo. As 32-bit floats it takes 48000 x 2 x 4 = 384000 bytes, which is more
    // than the 64 KB file system below can hold.
    const auto input = writeWav ("in.wav", 2, 48000, [] (int, int) { return 0.1f; }).getFullPathName();

    const auto locked = file ("locked");
    ASSERT_TRUE (locked.createDirectory());
    // Stays empty for an ordinary user, so that the command below starts directly with the tool.
    juce::StringArray asOther;
    // The superuser keeps the folder to itself and gives up its identity for the tool instead. An
    // ordinary user takes the write permission off its own folder, which is enough to be refused.
    if (geteuid() == 0)
        asOther.addArray ({ "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups" });
    else
        ASSERT_EQ (chmod (locked.getFullPathName().toRawUTF8(), 0555), 0);
    juce::StringArray command (asOther);
    command.addArray ({ TESS_RENDER_PATH, "--quiet", input, locked.getChildFile ("out.wav").getFullPathName() });
    const auto denied = runCommand (command);
    EXPECT_EQ (denied.status, 1) << denied.output;
    EXPECT_EQ (denied.output, "tess-render: cannot write " + locked.getChildFile ("out.wav").getFullPathName() + ": permission denied\n");
    // Gives the write permission back before TearDown deletes the folder.
    chmod (locked.getFullPathName().toRawUTF8(), 0755);

    // Tries the namespace with a command that does nothing. Where that fails the test is reported
    // as skipped, though the permission check above has already run and still counts.
    if (runCommand ({ "unshare", "-rm", "true" }).status != 0)
        GTEST_SKIP() << "no mount namespaces here: full and read-only file systems not tried";
    const auto mounted = file ("mounted");
    ASSERT_TRUE (mounted.createDirectory());
    // The output lies inside the mounted file system and the input outside it, so the input stays
    // readable in both cases.
    const auto out = mounted.getChildFile ("out.wav").getFullPathName();
    // The options for mount, each with the cause that the message must name.
    for (const auto& [options, cause] : { std::pair { "size=64k", "no space left on device" }, std::pair { "ro", "read-only file system" } })
    {
        SCOPED_TRACE (cause);
        // $0 is the tool, $1 the mount options, $2 the mount point, $3 the input and $4 the
        // output. With && the tool runs only on a mounted file system; if mounting fails, the
        // output checks below fail too. The mount disappears with the namespace when the process
        // ends, so the next pass finds a plain folder again.
        const auto result = runCommand ({ "unshare", "-rm", "sh", "-c", "mount -t tmpfs -o \"$1\" tmpfs \"$2\" && exec \"$0\" --quiet \"$3\" \"$4\"",
                                          TESS_RENDER_PATH, options, mounted.getFullPathName(), input, out });
        EXPECT_EQ (result.status, 1) << result.output;
        EXPECT_EQ (result.output, "tess-render: cannot write " + out + ": " + cause + "\n");
    }
}

TEST_F (RenderTool, QuietVersionAndHelp)
{
    const auto demo = run ({ "--demo", file ("demo").getFullPathName(), "--quiet" });
    EXPECT_EQ (demo.status, 0) << demo.output;
    // Both streams are captured, so a quiet run must print nothing on either.
    EXPECT_EQ (demo.output, "");
    EXPECT_EQ (file ("demo").getNumberOfChildFiles (juce::File::findFiles, "*.wav"), 7);

    const auto snapshot = run ({ "--snapshot", file ("x.png").getFullPathName(), "--quiet" });
    EXPECT_EQ (snapshot.status, 0) << snapshot.output;
    EXPECT_EQ (snapshot.output, "");
    EXPECT_TRUE (file ("x.png").existsAsFile());

    const auto version = run ({ "--version" });
    EXPECT_EQ (version.status, 0);
    // The comparison is with the version the plug-in itself is built with, so the tool and the
    // plug-in cannot report different ones.
    EXPECT_EQ (version.output, juce::String ("tess-render ") + JucePlugin_VersionString + "\n");

    // Tempo-synced settings without --bpm run at the tempo the plug-in assumes of a host
    // that reports none; the help and the manual say so.
    const auto help = run ({ "--help" });
    EXPECT_EQ (help.status, 0);
    EXPECT_TRUE (help.output.contains ("tempo-synced settings (sync=Sync) run at 120 BPM")) << help.output;
    EXPECT_TRUE (help.output.contains ("--version")) << help.output;
    // This is the manual's source text, in which a hyphen is written as \-. That is why the search
    // below is for \-\-version, while the help shows the plain form.
    const auto manual = juce::File (TESS_MAN_PAGE).loadFileAsString();
    EXPECT_TRUE (manual.contains ("120 BPM")) << manual;
    EXPECT_TRUE (manual.contains ("\\-\\-version")) << manual;
}

TEST_F (RenderTool, Vst3PresetFiles)
{
    // The factory presets as installed: each gives its values, and leaves `bypass` alone.
    const auto installed = juce::File (TESS_VST3_PRESETS_DIR).findChildFiles (juce::File::findFiles, false, "*.vstpreset");
    // Equal counts rule out stray files that the loop below would not visit, and make sure that
    // installed[0] exists when it is read further down.
    ASSERT_EQ (installed.size(), static_cast<int> (std::size (presets::kFactory)));
    for (const auto& preset : presets::kFactory)
        expectSavedPreset (juce::File (TESS_VST3_PRESETS_DIR).getChildFile (toJuceString (preset.name) + ".vstpreset").getFullPathName(),
                           preset);

    // A preset file around a component state, as hosts write them.
    juce::MemoryBlock factory;
    ASSERT_TRUE (installed[0].loadFileAsData (factory));
    // The class ID is 32 characters at offset 8, after the four bytes "VST3" and a four-byte
    // version. Taking it from an installed file spares the test a copy of its own.
    const juce::String ourClass (static_cast<const char*> (factory.getData()) + 8, 32);
    // Builds a preset file with a single chunk: a header, the state, then the list that says where
    // the state is. A `listOffset` of 0 or more replaces the right offset, to make a damaged
    // header; the default of -1 asks for the right one.
    const auto presetFile = [this] (const juce::String& name, const juce::String& classId, const juce::MemoryBlock& state, juce::int64 listOffset = -1)
    {
        juce::MemoryOutputStream out;
        out.write ("VST3", 4);
        out.writeInt (1);
        out.write (classId.toRawUTF8(), 32);
        // The header takes 4 + 4 + 32 + 8 = 48 bytes, so the state starts at 48 and the list right
        // after it. A state of 500 bytes puts the list at 548.
        out.writeInt64 (listOffset >= 0 ? listOffset : 48 + static_cast<juce::int64> (state.getSize()));
        out << state;
        out.write ("List", 4);
        // The list has one entry: a name, the offset 48 where the state begins, and its size.
        out.writeInt (1);
        out.write ("Comp", 4);
        out.writeInt64 (48);
        out.writeInt64 (static_cast<juce::int64> (state.getSize()));
        file (name).replaceWithData (out.getData(), out.getDataSize());
        return file (name).getFullPathName();
    };

    // A host's file: the VST3 plug-in follows the state block with data of its own.
    ModulationProcessor source;
    // Parameters are set as a fraction of their range. Depth goes from 0 to 100, so 0.2 is the 20
    // expected at the end.
    source.apvts.getParameter ("depth")->setValueNotifyingHost (0.2f);
    juce::MemoryBlock hostState;
    source.getStateInformation (hostState);
    // 31 bytes that do not belong to the state block. They fall within the size given in the chunk
    // list, so the tool has to find the end of its own block and cannot go by that size.
    juce::MemoryOutputStream trailer;
    trailer.writeInt64 (0);
    trailer.writeInt64 (0);
    trailer << "JUCEPrivateData";
    hostState.append (trailer.getData(), trailer.getDataSize());
    const auto saved = file ("host.preset");
    const auto host = run ({ "--preset", presetFile ("host.vstpreset", ourClass, hostState), "--save-preset", saved.getFullPathName() });
    ASSERT_EQ (host.status, 0) << host.output;
    juce::MemoryBlock block;
    ASSERT_TRUE (saved.loadFileAsData (block));
    ModulationProcessor restored;
    restored.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    // The value passed through the file, the tool and a second state block, and must still be
    // exactly 20.
    EXPECT_EQ (restored.rawValue (params::depth), 20.0f);

    const auto out = file ("x.preset").getFullPathName();
    file ("notes.txt").replaceWithText ("a preset, honestly");
    // The advice that two of the messages end with. The cases that include it check the end of the
    // line as well.
    const juce::String instead = "; pass a state block saved with --save-preset, a VST3 preset of Tess Modulation, "
                                 "or a factory preset's name (see --list-presets)";
    // Each file is wrong in one way: a foreign class ID around a valid state, a list offset of 1
    // << 30 that lies far past the end, a state of no bytes, and plain text. The files are written
    // while this table is built, before the first command runs, so each case has to allow them
    // all.
    expectRefused ({
        { { "--preset", presetFile ("other.vstpreset", "0123456789ABCDEF0123456789ABCDEF", hostState), "--save-preset", out }, 1,
          file ("other.vstpreset").getFullPathName() + " is a VST3 preset of another plug-in (class ID 0123456789ABCDEF0123456789ABCDEF)" + instead },
        { { "--preset", presetFile ("lost.vstpreset", ourClass, hostState, 1 << 30), "--save-preset", out }, 1,
          "a damaged VST3 preset file: it has no chunk list where its header says" },
        { { "--preset", presetFile ("empty.vstpreset", ourClass, {}), "--save-preset", out }, 1,
          "(its state is not a state block of this plug-in)" },
        { { "--preset", file ("notes.txt").getFullPathName(), "--save-preset", out }, 1,
          file ("notes.txt").getFullPathName() + " is not a preset file of this plug-in" + instead },
    }, { "saved.preset", "host.vstpreset", "host.preset", "notes.txt", "other.vstpreset", "lost.vstpreset", "empty.vstpreset" });
}

TEST_F (RenderTool, RefusesOptionsThatDoNotApply)
{
    // A sound input of 4800 frames, whose last frame is 4799. The case that puts a change at frame
    // 4800 is therefore the first position past the end.
    const auto input = writeWav ("in.wav", 2, 4800, [] (int, int) { return 0.1f; }).getFullPathName();
    const auto out = file ("out.wav").getFullPathName();
    const auto preset = file ("p.preset").getFullPathName();
    const auto demo = file ("demo").getFullPathName();
    const auto png = file ("x.png").getFullPathName();
    // The common ending of the messages for options that only make sense while rendering.
    const juce::String saving = "does not apply to saving a preset without INPUT and OUTPUT";

    // The command lines are made of options that exist and, up to the repeats and file names, fit
    // values that are valid alone; what is refused is the combination. Where both --bpm and
    // --playing are out of place, the message names the one given first. Only in.wav is allowed,
    // so a refusal must come before a folder, picture or preset is created.
    expectRefused ({
        { { "--demo", demo, "--save-preset", preset }, 2, "--save-preset does not apply to --demo" },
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
        { { input, file ("out.mp3").getFullPathName() }, 2, "OUTPUT must end in .wav, .aiff, .aif or .flac (the format it is written in), not 'out.mp3'" },
        { { input, file ("out").getFullPathName() }, 2, "OUTPUT must end in .wav" },
        { { "--set", "depth=10" }, 2, "expected INPUT and OUTPUT" },
    }, { "in.wav" });
}

TEST_F (RenderTool, MonoInputGivesStereoFloatOutputAtItsRate)
{
    // Half a second at 44100 Hz, a rate other than the helper's default of 48000, so that an
    // output written at a fixed rate would be noticed.
    const auto input = writeWav ("mono.wav", 1, 22050, [] (int, int i) { return 0.4f * std::sin (0.03f * static_cast<float> (i)); }, 44100.0);
    const auto output = file ("out.wav");
    const auto result = run ({ "--quiet", "--set", "mode=Tremolo", "--set", "depth=100", "--set", "stereo=50",
                               input.getFullPathName(), output.getFullPathName() });
    ASSERT_EQ (result.status, 0) << result.output;

    // Both start at 0, which fails the checks below if the output cannot be read.
    double sampleRate = 0.0;
    int bits = 0;
    const auto audio = readAudio (output, &sampleRate, &bits);
    EXPECT_EQ (audio.getNumChannels(), 2);
    EXPECT_EQ (audio.getNumSamples(), 22050);
    EXPECT_EQ (sampleRate, 44100.0);
    EXPECT_EQ (bits, 32);
    // Both channels come from the one input, half a cycle apart in their tremolo.
    float difference = 0.0f;
    // Takes the largest difference over the whole file, because two tremolos half a cycle apart
    // still cross at some frames, where the channels are equal.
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
    // Frame 4000 is not a multiple of the block size of 512: the block that contains it starts at
    // 3584, so the change falls 416 frames into it. A tool that applied changes at block starts
    // only would miss the frames checked below.
    const auto result = run ({ "--quiet", "--set", "mode=Flanger", "--set", "mix=0", "--block", "512", "--change",
                               "4000:mix=100", input.getFullPathName(), output.getFullPathName() });
    ASSERT_EQ (result.status, 0) << result.output;
    const auto audio = readAudio (output);
    ASSERT_EQ (audio.getNumSamples(), 12000);

    // Solves the formula above for the mix. At full mix the output is 0.5 x 1.35 = 0.675, and
    // (0.675 / 0.5 - 1) / 0.35 gives 1 again.
    auto mixAt = [&] (int frame) { return (audio.getSample (0, frame) / 0.5f - 1.0f) / 0.35f; };
    EXPECT_NEAR (mixAt (3999), 0.0f, 1.0e-4f);
    // 50 ms at 48000 Hz are 2400 steps.
    EXPECT_NEAR (mixAt (4000), 1.0f / 2400.0f, 1.0e-4f); // the first step lands on the change frame
    // Frame 5199 is the 1200th step of 2400, half of the way.
    EXPECT_NEAR (mixAt (4000 + 1199), 0.5f, 1.0e-3f);
    // The 2400th and last step reaches the full mix; the check after it shows that the mix then
    // stays there.
    EXPECT_NEAR (mixAt (4000 + 2399), 1.0f, 1.0e-4f);
    EXPECT_NEAR (mixAt (11999), 1.0f, 1.0e-4f);
}

TEST_F (RenderTool, PresetsRoundTripAndParametersAreListed)
{
    const auto input = writeWav ("in.wav", 2, 9600, [] (int c, int i) { return 0.3f * std::sin (0.02f * static_cast<float> (i * (c + 1))); });
    const auto preset = file ("phaser.preset");
    // The first run renders with the settings given one by one and saves them at the same time.
    // The second gets them from the saved file alone, so equal audio shows that the preset holds
    // what the first run used.
    ASSERT_EQ (run ({ "--quiet", "--set", "mode=Phaser", "--set", "feedback=-40", "--set", "note=1/8T", "--save-preset",
                      preset.getFullPathName(), input.getFullPathName(), file ("a.wav").getFullPathName() })
                   .status,
               0);
    ASSERT_EQ (run ({ "--quiet", "--preset", preset.getFullPathName(), input.getFullPathName(), file ("b.wav").getFullPathName() }).status, 0);

    const auto a = readAudio (file ("a.wav")), b = readAudio (file ("b.wav"));
    ASSERT_EQ (a.getNumSamples(), b.getNumSamples());
    // Exact equality, with no tolerance: the same settings and input must give the same samples,
    // so even a slightly rounded parameter value would show.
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
    // The blocks are compared byte for byte, so the saved state may not depend on whether audio
    // was rendered.
    EXPECT_EQ (saved, savedAlone);

    const auto layered = file ("layered.preset");
    ASSERT_EQ (run ({ "--preset", alone.getFullPathName(), "--set", "depth=20", "--save-preset", layered.getFullPathName() }).status, 0);
    juce::MemoryBlock block;
    // The size check keeps the length computed in the next line above zero.
    ASSERT_TRUE (layered.loadFileAsData (block) && block.getSize() > 9);
    // Skips the eight bytes ahead of the XML text and the single byte that ends the block, so a
    // block of 509 bytes gives 500 bytes of text.
    const auto state = juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, static_cast<int> (block.getSize()) - 9);
    // The feedback comes from the loaded preset and the depth from --set. The closing quote is
    // left out of the search, so that both -40 and -40.0 match.
    EXPECT_TRUE (state.contains ("id=\"feedback\" value=\"-40") && state.contains ("id=\"depth\" value=\"20")) << state;

    const auto listing = run ({ "--list-params" });
    EXPECT_EQ (listing.status, 0);
    EXPECT_EQ (juce::StringArray::fromLines (listing.output.trim()).size(), 12);
    // The list of modes comes from the parameter table, in the same form as in the refusal of an
    // unknown mode.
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
    // Compares whole lists, so the tool must print the names alone, one on each line and in the
    // table's order.
    EXPECT_EQ (juce::StringArray::fromLines (listing.output.trim()), expected);

    // Each name, in any letter case, gives the preset's values; `bypass` is left alone.
    for (const auto& preset : presets::kFactory)
        expectSavedPreset (toJuceString (preset.name).toLowerCase(), preset);
}

TEST_F (RenderTool, SnapshotIsTheHostWindowAtEveryScale)
{
    // The user's window-size file says 75 %; the snapshot follows --scale and neither
    // reads nor writes that file.
    const auto config = file ("config");
    const auto sizeFile = config.getChildFile ("Tessavane").getChildFile ("window-size.txt");
    // create also makes the two folders above the file, which writing the text then relies on.
    sizeFile.create();
    sizeFile.replaceWithText ("75");
    // Points the tool, and no other process, at that folder; `run` hands this on through `env`.
    const auto environment = "XDG_CONFIG_HOME=" + config.getFullPathName();

    struct Case
    {
        const char* scale;
        int width, height;
    };
    // The widths scale as a whole: 780 x 0.85 = 663. The heights do not: they fit 624 pixels that
    // scale and 26 that stay, so 75 % gives 468 + 26 = 494 and 85 % gives 530.4 + 26, cut to 556.
    // The cases with a scale other than 75 would fail if the size file were followed.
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
    // The runs at 100 and 85 % must not have stored their scale.
    EXPECT_EQ (sizeFile.loadFileAsString(), "75");
    // 90 lies between two accepted scales, yet it is refused as a wrong command line and not
    // rounded to one of them.
    EXPECT_EQ (run ({ "--snapshot", file ("x.png").getFullPathName(), "--scale", "90" }).status, 2);
}

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    // Some tests create a ModulationProcessor in this process, and JUCE needs its message system
    // set up for that. The object has to live until the last test is done, so it is declared here
    // and not within a test.
    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
