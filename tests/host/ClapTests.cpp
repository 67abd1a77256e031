// The built CLAP plug-in, loaded from its file by our small CLAP host (tools/claphost) as
// a host loads it: what it tells hosts about itself and its parameters, the text of their
// values, automation that lands on its sample (against tess-render given the same changes
// at the same frames), its state through streams that move a few bytes at a time, sample
// rates and block sizes, and its editor in an X11 window of the host's.

#include "ClapHost.h"
#include "Parameters.h"
#include "Shell.h"
#include "WavFile.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <thread>

#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

// The plug-in file: the build's, or the one TESS_CLAP_PLUGIN names (the package test).
claphost::Module& module()
{
    const char* chosen = std::getenv ("TESS_CLAP_PLUGIN");
    static claphost::Module loaded (chosen != nullptr && *chosen != 0 ? chosen : TESS_CLAP_PATH);
    return loaded;
}

const clap_plugin_entry_t& entry() { return module().getEntry(); }

// The ids hosts store in projects, pinned: they must never change.
struct ExpectedParameter
{
    params::Index index;
    clap_id id;
    const char* name;
    double minimum, maximum, defaultValue;
};

const ExpectedParameter kExpected[] {
    { params::bypass, 773352680u, "Bypass", 0, 1, 0 },         { params::mode, 3357091u, "Mode", 0, 5, 0 },
    { params::rate, 3493088u, "Rate", 0.02, 12, 0.8 },         { params::sync, 3545755u, "Tempo Sync", 0, 1, 0 },
    { params::note, 3387378u, "Note", 0, 12, 6 },              { params::depth, 95472323u, "Depth", 0, 100, 50 },
    { params::feedback, 1955982213u, "Feedback", -90, 90, 0 }, { params::wave, 3642105u, "Wave", 0, 3, 0 },
    { params::stereo, 1255118840u, "Stereo", 0, 100, 50 },     { params::tone, 3565938u, "Tone", -100, 100, 0 },
    { params::mix, 108124u, "Mix", 0, 100, 50 },               { params::out, 110414u, "Output", -24, 12, 0 },
};

clap_id idOf (params::Index index) { return kExpected[index].id; }

std::vector<std::vector<float>> chord (size_t frames, double sampleRate)
{
    std::vector<std::vector<float>> audio (2, std::vector<float> (frames));
    for (size_t i = 0; i < frames; ++i)
    {
        const double t = static_cast<double> (i) / sampleRate;
        const double envelope = std::exp (-3.0 * std::fmod (t, 0.25));
        audio[0][i] = static_cast<float> (0.3 * envelope * (std::sin (2.0 * M_PI * 220.0 * t) + 0.5 * std::sin (2.0 * M_PI * 330.0 * t)));
        audio[1][i] = static_cast<float> (0.3 * envelope * (std::sin (2.0 * M_PI * 277.0 * t) + 0.5 * std::sin (2.0 * M_PI * 440.0 * t)));
    }
    return audio;
}

// A plug-in activated and processing.
struct Running
{
    explicit Running (double sampleRate = 48000.0, uint32_t maxFrames = 512)
    {
        EXPECT_TRUE (host.activate (sampleRate, 1, maxFrames));
        EXPECT_TRUE (host.startProcessing());
    }
    claphost::Host host { entry() };
};

float largestDifference (const std::vector<std::vector<float>>& a, const std::vector<std::vector<float>>& b)
{
    float largest = 0.0f;
    for (size_t c = 0; c < 2; ++c)
        for (size_t i = 0; i < std::min (a[c].size(), b[c].size()); ++i)
            largest = std::max (largest, std::abs (a[c][i] - b[c][i]));
    return largest;
}

using testshell::quoted;

struct Scratch
{
    Scratch() { fs::create_directories (folder); }
    ~Scratch() { fs::remove_all (folder); }
    fs::path folder = fs::temp_directory_path() / ("tess-clap-test-" + std::to_string (::getpid()));
};
} // namespace

TEST (Clap, DescribesItselfToHosts)
{
    const auto& factory = claphost::factoryOf (entry());
    ASSERT_EQ (factory.get_plugin_count (&factory), 1u);
    const auto& descriptor = *factory.get_plugin_descriptor (&factory, 0);
    EXPECT_STREQ (descriptor.id, "com.tessavane.tessmodulation");
    EXPECT_STREQ (descriptor.name, "Tess Modulation");
    EXPECT_STREQ (descriptor.vendor, "Tessavane");
    EXPECT_STREQ (descriptor.version, TESS_VERSION);
    std::set<std::string> features;
    for (const char* const* feature = descriptor.features; *feature != nullptr; ++feature)
        features.insert (*feature);
    EXPECT_EQ (features, (std::set<std::string> { "audio-effect", "chorus", "flanger", "phaser", "tremolo", "stereo" }));
    EXPECT_EQ (factory.get_plugin_descriptor (&factory, 1), nullptr);

    claphost::Host host (entry());
    EXPECT_THROW (claphost::Host (entry(), true, "com.tessavane.other"), std::runtime_error);

    // One stereo pair in and out, passed in place; no latency.
    for (const bool input : { true, false })
    {
        ASSERT_EQ (host.audioPorts->count (host.plugin, input), 1u);
        clap_audio_port_info_t port {};
        ASSERT_TRUE (host.audioPorts->get (host.plugin, 0, input, &port));
        EXPECT_STREQ (port.name, input ? "Input" : "Output");
        EXPECT_EQ (port.channel_count, 2u);
        EXPECT_STREQ (port.port_type, CLAP_PORT_STEREO);
        EXPECT_EQ (port.flags, static_cast<uint32_t> (CLAP_AUDIO_PORT_IS_MAIN));
        EXPECT_EQ (port.in_place_pair, 0u);
        EXPECT_FALSE (host.audioPorts->get (host.plugin, 1, input, &port));
    }
    EXPECT_EQ (host.latency->get (host.plugin), 0u);
    EXPECT_EQ (host.wrongThreadCalls, 0);
}

TEST (Clap, ParametersHaveStableIdsRangesAndDefaults)
{
    claphost::Host host (entry());
    const auto infos = host.parameterInfos();
    ASSERT_EQ (infos.size(), std::size (kExpected));
    for (size_t i = 0; i < infos.size(); ++i)
    {
        const auto& info = infos[i];
        const auto& expected = kExpected[i];
        SCOPED_TRACE (expected.name);
        EXPECT_EQ (info.id, expected.id);
        EXPECT_STREQ (info.name, expected.name);
        EXPECT_STREQ (info.module, "");
        EXPECT_EQ (info.min_value, expected.minimum);
        EXPECT_EQ (info.max_value, expected.maximum);
        EXPECT_EQ (info.default_value, expected.defaultValue);
        EXPECT_NEAR (host.value (info.id), expected.defaultValue, 1.0e-6); // as JUCE's parameters start

        // Choices are stepped; `bypass` is the host's bypass, and nothing else is.
        auto flags = static_cast<uint32_t> (CLAP_PARAM_IS_AUTOMATABLE);
        if (params::kTable[i].isChoice())
            flags |= CLAP_PARAM_IS_STEPPED;
        if (expected.index == params::bypass)
            flags |= CLAP_PARAM_IS_BYPASS;
        EXPECT_EQ (info.flags, flags);
    }
    clap_param_info_t info {};
    EXPECT_FALSE (host.params->get_info (host.plugin, 12, &info));
    double value = 0.0;
    EXPECT_FALSE (host.params->get_value (host.plugin, 12345u, &value));
}

TEST (Clap, ValuesAndTextsRoundTrip)
{
    claphost::Host host (entry());

    // What hosts show, for values on and off the steps and outside the ranges.
    const std::tuple<params::Index, double, const char*> shown[] {
        { params::rate, 0.8, "0.80 Hz" },    { params::rate, 12.0, "12.00 Hz" },  { params::rate, 100.0, "12.00 Hz" },
        { params::rate, 3.456, "3.46 Hz" },  { params::out, -24.0, "-24.0 dB" },  { params::out, 1.25, "1.3 dB" },
        { params::depth, 50.0, "50 %" },     { params::feedback, -90.0, "-90 %" }, { params::tone, 33.4, "33 %" },
        { params::mode, 4.0, "Auto-Pan" },   { params::mode, 2.9, "Phaser" },     { params::note, 6.0, "1/4" },
        { params::note, 12.0, "1/32" },      { params::bypass, 1.0, "Bypass" },   { params::sync, 0.0, "Free" },
        { params::wave, 3.0, "Ramp" },       { params::wave, -5.0, "Sine" },
    };
    for (const auto& [index, value, text] : shown)
        EXPECT_EQ (host.text (idOf (index), value), std::optional<std::string> (text)) << kExpected[index].name << " " << value;

    // Every value's text reads back as that value, on the parameter's step.
    for (const auto& expected : kExpected)
        for (int k = 0; k <= 20; ++k)
        {
            const double value = expected.minimum + (expected.maximum - expected.minimum) * k / 20.0;
            const auto text = host.text (expected.id, value);
            ASSERT_TRUE (text) << expected.name;
            const auto back = host.valueOf (expected.id, *text);
            ASSERT_TRUE (back) << expected.name << " '" << *text << "'";
            EXPECT_EQ (host.text (expected.id, *back), text) << expected.name;
            EXPECT_NEAR (*back, value, params::kTable[expected.index].isChoice() ? 1.0 : params::kTable[expected.index].step * 0.51)
                << expected.name << " '" << *text << "'";
        }

    // Typed text: a number with or without the unit, limited to the range and taken to its
    // step; a choice by its text or index. Anything else is no value.
    const std::tuple<params::Index, const char*, double> typed[] {
        { params::rate, "3.456", 3.46 },  { params::rate, " 0.8 hz ", 0.8 }, { params::out, "-30", -24.0 },
        { params::out, "-3dB", -3.0 },    { params::depth, "50 %", 50.0 },   { params::depth, "1e1", 10.0 },
        { params::mode, "flanger", 1.0 }, { params::mode, "7", 5.0 },        { params::note, "1/8T", 10.0 },
        { params::bypass, "Bypass", 1.0 },
    };
    for (const auto& [index, text, value] : typed)
    {
        const auto read = host.valueOf (idOf (index), text);
        ASSERT_TRUE (read) << kExpected[index].name << " '" << text << "'";
        EXPECT_NEAR (*read, value, 1.0e-5) << kExpected[index].name << " '" << text << "'";
    }
    const std::pair<params::Index, const char*> refused[] {
        { params::rate, "abc" }, { params::rate, "1,5" }, { params::rate, "nan" },  { params::rate, "inf" },
        { params::rate, "0x10" }, { params::rate, "" },   { params::rate, "\xff\xfe" }, { params::depth, "50 % more" },
        { params::mode, "Wobble" }, { params::out, "9e999999999" },
    };
    for (const auto& [index, text] : refused)
        EXPECT_FALSE (host.valueOf (idOf (index), text)) << kExpected[index].name << " '" << text << "'";
    EXPECT_FALSE (host.valueOf (12345u, "1"));
    EXPECT_FALSE (host.text (12345u, 1.0));
    EXPECT_FALSE (host.text (idOf (params::rate), std::nan ("")));

    // A short buffer gets a terminated beginning of the text.
    char small[4];
    ASSERT_TRUE (host.params->value_to_text (host.plugin, idOf (params::mode), 4.0, small, sizeof (small)));
    EXPECT_STREQ (small, "Aut");
}

TEST (Clap, AutomationLandsOnItsSample)
{
    // The output level steps at the frame of its change, inside a block: the audio before
    // it is that of a render without the change, and from it on 24 dB lower.
    const auto input = chord (4096, 48000.0);
    std::vector<std::vector<float>> plain, changed;
    for (const auto frame : { 1000u, 1u, 511u, 512u, 4095u })
    {
        Running a, b;
        claphost::RenderSettings settings;
        ASSERT_TRUE (claphost::render (a.host, input, plain, settings));
        settings.changes.push_back ({ frame, idOf (params::out), -24.0 });
        ASSERT_TRUE (claphost::render (b.host, input, changed, settings));
        for (size_t c = 0; c < 2; ++c)
        {
            for (size_t i = 0; i < frame; ++i)
                ASSERT_EQ (changed[c][i], plain[c][i]) << "frame " << i << " before the change at " << frame;
            for (size_t i = frame; i < input[0].size(); ++i)
                ASSERT_NEAR (changed[c][i], plain[c][i] * 0.063095734f, 1.0e-6f) << "frame " << i << " after the change at " << frame;
        }
    }
}

TEST (Clap, AutomationMatchesTessRenderAtTheSameFrames)
{
    Scratch scratch;
    const double sampleRate = 48000.0;
    wav::Audio input;
    input.sampleRate = sampleRate;
    input.channels = chord (36000, sampleRate);
    const auto inputFile = (scratch.folder / "in.wav").string();
    std::string error;
    ASSERT_TRUE (wav::writeFloat (inputFile, input, error)) << error;

    struct Case
    {
        const char* name;
        claphost::RenderSettings settings;
    };
    std::vector<Case> cases;
    {
        // Changes of every kind, none on a block boundary, two on one frame.
        claphost::RenderSettings free;
        free.changes = { { 1000, idOf (params::mode), 1 },       { 3333, idOf (params::depth), 80 },
                         { 5000, idOf (params::feedback), 60 },  { 7777, idOf (params::rate), 3.2 },
                         { 9001, idOf (params::tone), -40 },     { 12345, idOf (params::mix), 100 },
                         { 15000, idOf (params::out), -6.5 },    { 17000, idOf (params::bypass), 1 },
                         { 17500, idOf (params::bypass), 0 },    { 20000, idOf (params::mode), 2 },
                         { 20000, idOf (params::wave), 2 },      { 23456, idOf (params::stereo), 100 },
                         { 26000, idOf (params::feedback), -90 }, { 29999, idOf (params::mode), 5 } };
        cases.push_back ({ "free", free });

        // Tempo sync while the transport plays: the LFO follows the song position.
        claphost::RenderSettings synced;
        synced.bpm = 128.0;
        synced.ppq = 3.25;
        synced.playing = true;
        synced.changes = { { 0, idOf (params::sync), 1 },     { 0, idOf (params::mode), 3 },
                           { 2222, idOf (params::note), 9 },  { 7001, idOf (params::wave), 1 },
                           { 11111, idOf (params::mode), 4 }, { 19999, idOf (params::note), 2 },
                           { 25000, idOf (params::sync), 0 } };
        cases.push_back ({ "synced", synced });
    }

    for (const auto& [name, settings] : cases)
    {
        SCOPED_TRACE (name);
        Running running (sampleRate, settings.blockSize);
        std::vector<std::vector<float>> viaClap;
        ASSERT_TRUE (claphost::render (running.host, input.channels, viaClap, settings));

        std::string command = std::string (TESS_RENDER_PATH) + " --quiet --block " + std::to_string (settings.blockSize);
        if (settings.bpm)
            command += " --bpm " + std::to_string (*settings.bpm);
        if (settings.playing)
            command += " --playing --ppq " + std::to_string (settings.ppq);
        for (const auto& change : settings.changes)
        {
            size_t index = 0;
            while (kExpected[index].id != change.id)
                ++index;
            char value[64];
            std::snprintf (value, sizeof (value), "%.17g", change.value);
            command += " --change " + std::to_string (change.frame) + ":" + std::string (params::kTable[index].id) + "=" + value;
        }
        const auto outputFile = (scratch.folder / (std::string (name) + ".wav")).string();
        command += " " + quoted (inputFile) + " " + quoted (outputFile);
        ASSERT_EQ (std::system (command.c_str()), 0) << command;

        wav::Audio viaRender;
        ASSERT_TRUE (wav::read (outputFile, viaRender, error)) << error;
        ASSERT_EQ (viaRender.channels.size(), 2u);
        ASSERT_EQ (viaRender.channels[0].size(), viaClap[0].size());
        EXPECT_LE (largestDifference (viaClap, viaRender.channels), 1.0e-6f);
        EXPECT_GT (largestDifference (viaClap, input.channels), 0.01f); // the effect did something
    }
}

TEST (Clap, StateThroughStreamsOfAFewBytes)
{
    claphost::Host saved (entry());
    claphost::EventList settings;
    const std::pair<params::Index, double> values[] { { params::mode, 3 }, { params::rate, 2.5 }, { params::depth, 80 },
                                                      { params::note, 9 }, { params::out, -3.5 }, { params::bypass, 1 } };
    for (const auto& [index, value] : values)
        settings.addParameter (0, idOf (index), value);
    saved.flush (settings); // as a host applies changes while the plug-in is inactive
    for (const auto& [index, value] : values)
        ASSERT_NEAR (saved.value (idOf (index)), value, 1.0e-6);

    const auto block = saved.saveState (3);
    ASSERT_TRUE (block);
    ASSERT_GT (block->size(), 9u);
    EXPECT_EQ (std::string (block->begin(), block->begin() + 4), "VC2!");
    const uint32_t length = (*block)[4] | ((*block)[5] << 8) | ((*block)[6] << 16) | (static_cast<uint32_t> ((*block)[7]) << 24);
    EXPECT_EQ (length, block->size() - 9);
    EXPECT_EQ (saved.saveState (1), block);
    EXPECT_EQ (saved.saveState (1 << 20), block);

    // Restored through reads of any size, with more in the stream after the block, which
    // stays unread; the host is told to read the values again.
    auto withMore = *block;
    withMore.insert (withMore.end(), { 'm', 'o', 'r', 'e' });
    for (const size_t bytesPerCall : { size_t { 1 }, size_t { 2 }, size_t { 7 }, size_t { 4096 } })
    {
        claphost::Host restored (entry());
        ASSERT_TRUE (restored.loadState (withMore, bytesPerCall)) << bytesPerCall;
        EXPECT_EQ (restored.lastBytesRead, block->size());
        for (const auto& expected : kExpected)
            EXPECT_EQ (restored.value (expected.id), saved.value (expected.id)) << expected.name << ", " << bytesPerCall;
        EXPECT_EQ (restored.rescans, std::vector<uint32_t> { CLAP_PARAM_RESCAN_VALUES });
        EXPECT_EQ (restored.outputEvents.received.size(), 0u); // restored values are no edits
    }

    // Streams that fail, end early or hold something else change nothing.
    const std::string other = "<Other/>";
    std::vector<uint8_t> otherBlock { 'V', 'C', '2', '!', static_cast<uint8_t> (other.size()), 0, 0, 0 };
    otherBlock.resize (8 + other.size() + 1);
    std::copy (other.begin(), other.end(), otherBlock.begin() + 8);
    const std::vector<std::vector<uint8_t>> refused { {}, { 'V', 'C', '2' }, std::vector<uint8_t> (block->begin(), block->begin() + 8),
                                                      std::vector<uint8_t> (300, 'x'), otherBlock };
    claphost::Host untouched (entry());
    for (const auto& bytes : refused)
    {
        EXPECT_FALSE (untouched.loadState (bytes, 5)) << bytes.size();
        EXPECT_FALSE (untouched.loadState (*block, 5, bytes.size() % 50)) << "a read error at " << bytes.size() % 50;
    }
    for (const auto& expected : kExpected)
        EXPECT_NEAR (untouched.value (expected.id), expected.defaultValue, 1.0e-6) << expected.name;
    EXPECT_TRUE (untouched.rescans.empty());
}

TEST (Clap, ProcessesAtEverySampleRateAndBlockSize)
{
    for (const double rate : { 8000.0, 22050.0, 44100.0, 96000.0, 192000.0, 384000.0 })
        for (const uint32_t maxFrames : { 1u, 64u, 4096u })
        {
            SCOPED_TRACE (std::to_string (rate) + " Hz, up to " + std::to_string (maxFrames) + " frames");
            Running running (rate, maxFrames);
            auto& host = running.host;
            std::vector<float> left (maxFrames), right (maxFrames);
            claphost::EventList events;
            int blocks = 0;
            for (const uint32_t frames : { maxFrames, 0u, 1u, maxFrames / 2 + 1, maxFrames })
            {
                if (frames > maxFrames)
                    continue;
                for (uint32_t i = 0; i < frames; ++i)
                    left[i] = right[i] = static_cast<float> (0.5 * std::sin (0.05 * (blocks * 100 + i)));
                events.clear();
                events.addParameter (frames > 0 ? frames - 1 : 0, idOf (params::mode), blocks % 6);
                events.addParameter (0, idOf (params::feedback), 90);
                ASSERT_EQ (host.process (left.data(), right.data(), frames, events), CLAP_PROCESS_CONTINUE);
                for (uint32_t i = 0; i < frames; ++i)
                    ASSERT_TRUE (std::isfinite (left[i]) && std::isfinite (right[i]));
                if (++blocks == 3)
                    host.reset();
            }
            host.stopProcessing();
            host.deactivate();
            ASSERT_TRUE (host.activate (rate, 1, maxFrames)); // and once more
            EXPECT_EQ (host.wrongThreadCalls, 0);
        }
}

TEST (Clap, MonoAndOutOfPlaceInputs)
{
    // A one-channel input feeds both channels, as the mono layout does; separate input
    // buffers give what processing in place gives.
    const auto input = chord (3000, 48000.0);
    const std::vector<std::vector<float>> doubledLeft { input[0], input[0] };
    std::vector<std::vector<float>> expectedMono, expectedStereo;
    {
        Running a, b;
        ASSERT_TRUE (claphost::render (a.host, doubledLeft, expectedMono, {}));
        ASSERT_TRUE (claphost::render (b.host, input, expectedStereo, {}));
    }

    Running mono, stereo;
    std::vector<float> left (3000), right (3000);
    claphost::EventList none;
    const float* monoInput[] { input[0].data() };
    ASSERT_EQ (mono.host.process (left.data(), right.data(), 3000, none, nullptr, monoInput, 1), CLAP_PROCESS_CONTINUE);
    EXPECT_EQ (largestDifference ({ left, right }, expectedMono), 0.0f);

    const float* stereoInput[] { input[0].data(), input[1].data() };
    ASSERT_EQ (stereo.host.process (left.data(), right.data(), 3000, none, nullptr, stereoInput, 2), CLAP_PROCESS_CONTINUE);
    EXPECT_EQ (largestDifference ({ left, right }, expectedStereo), 0.0f);
}

void createWindowManagerAtoms(); // WindowManagerAtoms.cpp

namespace
{
// A window of the host's for the editor, on the X server of the test run.
struct HostWindow
{
    HostWindow()
    {
        createWindowManagerAtoms();
        display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return;
        XSetWindowAttributes attributes {};
        attributes.override_redirect = True; // at the origin, whatever window manager runs
        window = XCreateWindow (display, DefaultRootWindow (display), 0, 0, 1000, 800, 0, CopyFromParent, InputOutput,
                                CopyFromParent, CWOverrideRedirect, &attributes);
        XMapRaised (display, window);
        XSync (display, False);
    }

    ~HostWindow()
    {
        if (display == nullptr)
            return;
        XDestroyWindow (display, window);
        XCloseDisplay (display);
    }

    struct Child
    {
        int width, height;
        bool shown;
        bool operator== (const Child& other) const
        {
            return width == other.width && height == other.height && shown == other.shown;
        }
    };

    // The windows inside ours: the editor's, when it is there.
    std::vector<Child> children() const
    {
        Window root = 0, parent = 0;
        Window* list = nullptr;
        unsigned int count = 0;
        std::vector<Child> result;
        if (XQueryTree (display, window, &root, &parent, &list, &count) == 0)
            return result;
        for (unsigned int i = 0; i < count; ++i)
        {
            XWindowAttributes attributes {};
            if (XGetWindowAttributes (display, list[i], &attributes) != 0)
                result.push_back ({ attributes.width, attributes.height, attributes.map_state == IsViewable });
        }
        if (list != nullptr)
            XFree (list);
        return result;
    }

    Display* display = nullptr;
    Window window = 0;
};

// The host's main loop for a while: the plug-in's timers run, which run JUCE's messages.
void runMainLoop (claphost::Host& host, const HostWindow& window, int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);
    while (std::chrono::steady_clock::now() < end)
    {
        host.runTimers();
        XSync (window.display, False);
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
}

void xdotool (const std::string& arguments)
{
    const auto command = "xdotool " + arguments;
    ASSERT_EQ (std::system (command.c_str()), 0) << command;
}

} // namespace

TEST (Clap, EditorInAHostWindow)
{
    HostWindow parent;
    if (parent.display == nullptr)
        GTEST_SKIP() << "no X display";

    // The window-size file in a folder of the test's own, so that the editor opens at 100 %.
    Scratch scratch;
    const char* configHome = std::getenv ("XDG_CONFIG_HOME");
    const std::string savedConfigHome = configHome != nullptr ? configHome : "";
    setenv ("XDG_CONFIG_HOME", scratch.folder.c_str(), 1);

    claphost::Host host (entry());
    ASSERT_NE (host.gui, nullptr);
    const auto& gui = *host.gui;
    const auto* plugin = host.plugin;

    // Embedded X11 windows only.
    EXPECT_TRUE (gui.is_api_supported (plugin, CLAP_WINDOW_API_X11, false));
    EXPECT_FALSE (gui.is_api_supported (plugin, CLAP_WINDOW_API_X11, true));
    EXPECT_FALSE (gui.is_api_supported (plugin, CLAP_WINDOW_API_WAYLAND, false));
    const char* api = nullptr;
    bool floating = true;
    ASSERT_TRUE (gui.get_preferred_api (plugin, &api, &floating));
    EXPECT_STREQ (api, CLAP_WINDOW_API_X11);
    EXPECT_FALSE (floating);
    EXPECT_FALSE (gui.create (plugin, CLAP_WINDOW_API_X11, true));

    // The editor's timer runs while the editor lives.
    EXPECT_TRUE (host.timers.empty());
    ASSERT_TRUE (gui.create (plugin, CLAP_WINDOW_API_X11, false));
    EXPECT_EQ (host.timers.size(), 1u);
    const auto size = [&]
    {
        uint32_t width = 0, height = 0;
        EXPECT_TRUE (gui.get_size (plugin, &width, &height));
        return std::pair<int, int> (static_cast<int> (width), static_cast<int> (height));
    };
    EXPECT_EQ (size(), std::pair (780, 650));
    EXPECT_TRUE (gui.can_resize (plugin));

    // A size the user drags the window to becomes the largest of the three scales' sizes
    // that fits in it.
    const std::tuple<uint32_t, uint32_t, uint32_t, uint32_t> adjusted[] {
        { 5000, 5000, 780, 650 }, { 780, 650, 780, 650 }, { 779, 650, 663, 556 },
        { 700, 600, 663, 556 },   { 600, 500, 585, 494 }, { 10, 10, 585, 494 },
    };
    for (auto [width, height, expectedWidth, expectedHeight] : adjusted)
    {
        ASSERT_TRUE (gui.adjust_size (plugin, &width, &height));
        EXPECT_EQ (std::pair (width, height), std::pair (expectedWidth, expectedHeight));
    }

    clap_window_t window {};
    window.api = CLAP_WINDOW_API_X11;
    window.x11 = parent.window;
    ASSERT_TRUE (gui.set_parent (plugin, &window));
    ASSERT_TRUE (gui.show (plugin));
    runMainLoop (host, parent, 500);
    EXPECT_EQ (parent.children(), (std::vector<HostWindow::Child> { { 780, 650, true } }));

    // Opening the editor tells the host of no change.
    claphost::EventList none;
    host.flush (none);
    EXPECT_TRUE (host.outputEvents.received.empty());

    // The user drags the Depth knob up: the host hears the gesture and the values.
    const int knobX = 190 + 52, knobY = 26 + 190 + 48 + 126 + 18 + 52;
    xdotool ("mousemove " + std::to_string (knobX) + " " + std::to_string (knobY) + " mousedown 1");
    runMainLoop (host, parent, 100);
    for (int step = 1; step <= 10; ++step)
    {
        xdotool ("mousemove " + std::to_string (knobX) + " " + std::to_string (knobY - 5 * step));
        runMainLoop (host, parent, 30);
    }
    xdotool ("mouseup 1");
    runMainLoop (host, parent, 100);
    EXPECT_GT (host.flushRequests, 0);
    host.flush (none);
    const auto& received = host.outputEvents.received;
    ASSERT_GE (received.size(), 3u);
    EXPECT_EQ (received.front().type, CLAP_EVENT_PARAM_GESTURE_BEGIN);
    EXPECT_EQ (received.back().type, CLAP_EVENT_PARAM_GESTURE_END);
    for (const auto& event : received)
        EXPECT_EQ (event.id, idOf (params::depth));
    EXPECT_EQ (received[received.size() - 2].type, CLAP_EVENT_PARAM_VALUE);
    EXPECT_EQ (received[received.size() - 2].value, host.value (idOf (params::depth)));
    EXPECT_NEAR (host.value (idOf (params::depth)), 70.0, 0.5);

    // The host's automation reaches the editor and does not come back as an edit.
    host.outputEvents.received.clear();
    claphost::EventList automation;
    automation.addParameter (0, idOf (params::depth), 20.0);
    host.flush (automation);
    runMainLoop (host, parent, 200);
    host.flush (none);
    EXPECT_TRUE (host.outputEvents.received.empty());
    EXPECT_EQ (host.value (idOf (params::depth)), 20.0);

    // The host sets one of the three sizes; others are refused.
    EXPECT_TRUE (gui.set_size (plugin, 663, 556));
    runMainLoop (host, parent, 300);
    EXPECT_EQ (size(), std::pair (663, 556));
    EXPECT_EQ (parent.children(), (std::vector<HostWindow::Child> { { 663, 556, true } }));
    EXPECT_FALSE (gui.set_size (plugin, 700, 600));
    EXPECT_TRUE (host.resizeRequests.empty());

    // The editor's scale button: the editor asks the host for its new size, and remembers it.
    xdotool ("mousemove " + std::to_string (663 - 50 + 22) + " " + std::to_string (4 + 9) + " click 1");
    runMainLoop (host, parent, 300);
    EXPECT_EQ (host.resizeRequests, (std::vector<std::pair<uint32_t, uint32_t>> { { 585, 494 } }));
    EXPECT_EQ (size(), std::pair (585, 494));
    EXPECT_EQ (parent.children(), (std::vector<HostWindow::Child> { { 585, 494, true } }));

    ASSERT_TRUE (gui.hide (plugin));
    runMainLoop (host, parent, 100);
    EXPECT_EQ (parent.children(), (std::vector<HostWindow::Child> { { 585, 494, false } }));
    ASSERT_TRUE (gui.show (plugin));
    gui.destroy (plugin);
    EXPECT_TRUE (host.timers.empty());
    runMainLoop (host, parent, 100);
    EXPECT_TRUE (parent.children().empty());
    EXPECT_EQ (host.wrongThreadCalls, 0);

    // A second editor opens at the size chosen last.
    ASSERT_TRUE (gui.create (plugin, CLAP_WINDOW_API_X11, false));
    EXPECT_EQ (size(), std::pair (585, 494));
    gui.destroy (plugin);

    setenv ("XDG_CONFIG_HOME", savedConfigHome.c_str(), 1);
    if (configHome == nullptr)
        unsetenv ("XDG_CONFIG_HOME");
}

TEST (Clap, NoEditorWithoutTheHostsTimer)
{
    // The editor needs the host's timer to run JUCE's messages; without one the editor
    // does not open, and the plug-in processes all the same.
    claphost::Host host (entry(), false);
    ASSERT_NE (host.gui, nullptr);
    EXPECT_FALSE (host.gui->is_api_supported (host.plugin, CLAP_WINDOW_API_X11, false));
    EXPECT_FALSE (host.gui->create (host.plugin, CLAP_WINDOW_API_X11, false));
    EXPECT_TRUE (host.timers.empty());
    ASSERT_TRUE (host.activate (44100.0, 1, 256));
    ASSERT_TRUE (host.startProcessing());
    std::vector<float> left (256, 0.25f), right (256, -0.25f);
    claphost::EventList none;
    EXPECT_EQ (host.process (left.data(), right.data(), 256, none), CLAP_PROCESS_CONTINUE);
}
