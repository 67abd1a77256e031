// Loads the built VST3 and LV2 plug-ins through JUCE's own hosting, as a DAW would,
// and checks what a host sees: parameters, audio processing and state recall.

#include "Processor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <unistd.h>

namespace
{
// The normalised value of the `mode` parameter that chooses the flanger.
const float kFlangerValue = static_cast<float> (tessdsp::flanger) / static_cast<float> (tessdsp::kModeCount - 1);
} // namespace

namespace
{
struct Format
{
    const char* name;
    std::function<std::unique_ptr<juce::AudioPluginFormat>()> create;
    juce::String path;
};

// The format's name where a test's parameter is printed (and in the tests' names that ctest
// lists).
void PrintTo (const Format& format, std::ostream* out) { *out << format.name; }

std::unique_ptr<juce::AudioPluginInstance> load (const Format& format, juce::AudioPluginFormat& pluginFormat)
{
    juce::OwnedArray<juce::PluginDescription> types;
    pluginFormat.findAllTypesForFile (types, format.path);
    if (types.isEmpty())
    {
        ADD_FAILURE() << "no plug-in found in " << format.path;
        return {};
    }
    juce::String error;
    auto instance = pluginFormat.createInstanceFromDescription (*types[0], 48000.0, 512, error);
    if (instance == nullptr)
        ADD_FAILURE() << "could not instantiate: " << error;
    return instance;
}

// Some formats pass parameter changes between host and plug-in only while processing.
void pump (juce::AudioPluginInstance& plugin)
{
    plugin.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int block = 0; block < 4; ++block)
    {
        buffer.clear();
        plugin.processBlock (buffer, midi);
    }
}

// Loads a .vstpreset file into a hosted VST3 plug-in (VST3PluginFormat::setStateFromVSTPresetFile,
// reached the way JUCE now asks for).
bool loadPresetFile (juce::AudioPluginInstance& instance, const juce::MemoryBlock& data)
{
    struct Visitor final : juce::ExtensionsVisitor
    {
        explicit Visitor (const juce::MemoryBlock& presetData) : preset (presetData) {}
        void visitVST3Client (const VST3Client& client) override { loaded = client.setPreset (preset); }
        const juce::MemoryBlock& preset;
        bool loaded = false;
    } visitor { data };
    instance.getExtensions (visitor);
    return visitor.loaded;
}

class HostedPlugin : public ::testing::TestWithParam<Format>
{
protected:
    void SetUp() override
    {
        format = GetParam().create();
        instance = load (GetParam(), *format);
        ASSERT_NE (instance, nullptr);
    }

    void TearDown() override
    {
        instance.reset();
        format.reset();
    }

    juce::AudioProcessorParameter* parameter (const juce::String& name) const
    {
        for (auto* p : instance->getParameters())
            if (p->getName (64) == name)
                return p;
        return nullptr;
    }

    std::unique_ptr<juce::AudioPluginFormat> format;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

// A shown value matches when it is the same number (formats that show plain numbers)
// or starts with the expected text (formats that show the plug-in's own texts).
bool shows (const juce::String& text, const juce::String& expected)
{
    if (expected.containsOnly ("-0123456789."))
        return std::abs (text.getDoubleValue() - expected.getDoubleValue()) < 1.0e-3;
    return text.startsWith (expected);
}
} // namespace

namespace juce::detail
{
// One round of the message loop (JUCE's own, for Linux): what runDispatchLoop repeats.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce::detail

namespace
{
// Runs the host's message loop for a while, as a DAW's runs between a user's actions: a
// plug-in's messages and timers reach it through the host's run loop. It ends with every
// message that is waiting dispatched: JUCE's window embedding in the host answers the
// plug-in window's resizing with a message to itself that must not outlive the host's
// editor window.
void runMessageLoop (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (milliseconds);
    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::detail::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    while (juce::detail::dispatchNextMessageOnSystemQueue (true))
    {
    }
}
} // namespace

TEST_P (HostedPlugin, ShowsNameAndTwelveParameters)
{
    EXPECT_EQ (instance->getName(), "Tess Modulation");

    // VST3 hosts see our `bypass` as their bypass. JUCE's LV2 hosting shows the plug-in's
    // lv2:enabled port as one more parameter, the host's bypass, which is not one of ours.
    const bool isLv2 = juce::String (GetParam().name) == "LV2";
    auto* hostBypass = instance->getBypassParameter();
    ASSERT_NE (hostBypass, nullptr);
    if (! isLv2)
    {
        EXPECT_EQ (hostBypass, parameter ("Bypass"));
        // Hosts keep automation by parameter ID: the host's bypass has the ID that JUCE
        // derives from "bypass", which the parameter has always had.
        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (hostBypass);
        ASSERT_NE (hosted, nullptr);
        EXPECT_EQ (hosted->getParameterID(), "773352680");
    }
    juce::StringArray names;
    for (auto* p : instance->getParameters())
        if (! (isLv2 && p == hostBypass))
            names.add (p->getName (64));
    juce::StringArray expected { "Bypass", "Mode", "Rate", "Tempo Sync", "Note", "Depth",
                                 "Feedback", "Wave", "Stereo", "Tone", "Mix", "Output" };
    if (isLv2)
    {
        // Hosted LV2 parameters come in the order of their URIs, not the plug-in's order.
        names.sort (true);
        expected.sort (true);
    }
    EXPECT_EQ (names.joinIntoString (","), expected.joinIntoString (","));

    struct Range
    {
        const char* name;
        const char* atMinimum;
        const char* atDefault;
        const char* atMaximum;
    };
    const auto& modes = params::kTable[params::mode];
    const auto lastMode = juce::String (modes.choices[(size_t) modes.numChoices - 1].data(),
                                        modes.choices[(size_t) modes.numChoices - 1].size());
    const Range ranges[] {
        { "Mode", "Chorus", "Chorus", lastMode.toRawUTF8() }, { "Rate", "0.02", "0.80", "12.00" },
        { "Note", "4/1", "1/4", "1/32" },          { "Feedback", "-90", "0", "90" },
        { "Output", "-24.0", "0.0", "12.0" },      { "Tempo Sync", "Free", "Free", "Sync" },
    };
    for (const auto& r : ranges)
    {
        auto* p = parameter (r.name);
        ASSERT_NE (p, nullptr) << r.name;
        EXPECT_TRUE (shows (p->getText (0.0f, 64), r.atMinimum)) << r.name << ": " << p->getText (0.0f, 64);
        EXPECT_TRUE (shows (p->getText (p->getDefaultValue(), 64), r.atDefault)) << r.name << ": " << p->getText (p->getDefaultValue(), 64);
        EXPECT_TRUE (shows (p->getText (1.0f, 64), r.atMaximum)) << r.name << ": " << p->getText (1.0f, 64);
    }
}

TEST_P (HostedPlugin, ProcessesAudio)
{
    parameter ("Mode")->setValueNotifyingHost (kFlangerValue);
    parameter ("Depth")->setValueNotifyingHost (1.0f);
    instance->prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    double difference = 0.0;
    for (int block = 0; block < 40; ++block)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (c, i, 0.5f * std::sin (0.05f * static_cast<float> (block * 512 + i)));
        juce::AudioBuffer<float> input (buffer);
        instance->processBlock (buffer, midi);
        for (int i = 0; i < 512; ++i)
        {
            ASSERT_TRUE (std::isfinite (buffer.getSample (0, i)));
            difference += std::abs (buffer.getSample (0, i) - input.getSample (0, i));
        }
    }
    EXPECT_GT (difference, 10.0) << "the flanger left the signal unchanged";
    instance->releaseResources();
}

TEST_P (HostedPlugin, StateRoundTripsThroughTheHostCalls)
{
    parameter ("Mode")->setValueNotifyingHost (0.6f);      // Tremolo
    parameter ("Tempo Sync")->setValueNotifyingHost (1.0f); // Sync
    parameter ("Output")->setValueNotifyingHost (0.25f);
    pump (*instance);
    juce::MemoryBlock state;
    instance->getStateInformation (state);
    EXPECT_GT (state.getSize(), 9u);

    auto second = load (GetParam(), *format);
    ASSERT_NE (second, nullptr);
    second->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    pump (*second);

    const auto& a = instance->getParameters();
    const auto& b = second->getParameters();
    ASSERT_EQ (a.size(), b.size());
    for (int i = 0; i < a.size(); ++i)
        EXPECT_NEAR (a[i]->getValue(), b[i]->getValue(), 1.0e-4f) << a[i]->getName (64);
    auto* restoredMode = [&]() -> juce::AudioProcessorParameter* {
        for (auto* p : second->getParameters())
            if (p->getName (64) == "Mode")
                return p;
        return nullptr;
    }();
    ASSERT_NE (restoredMode, nullptr);
    // JUCE's LV2 hosting showed the default's text for the restored port although the values
    // above match; only VST3's text is checked.
    if (juce::String (GetParam().name) == "VST3")
    {
        const auto shown = restoredMode->getCurrentValueAsText();
        EXPECT_TRUE (shows (shown, "Tremolo") || shows (shown, "3")) << shown;
    }
}

// A host may save right after it has changed parameters, before another block has run
// (pluginval's state tests do): the saved state holds the changes, and restoring it brings
// them back. JUCE's LV2 hosting saved the values of the last block.
TEST_P (HostedPlugin, StateSavedBeforeTheNextBlockHoldsTheHostsChanges)
{
    pump (*instance);
    std::vector<juce::AudioProcessorParameter*> settable; // all but the host's bypass switch
    for (auto* p : instance->getParameters())
        if (p != instance->getBypassParameter())
            settable.push_back (p);

    std::vector<float> changed;
    for (auto* p : settable)
    {
        // The ends of the range, which every parameter holds exactly (choices included).
        changed.push_back (p->getValue() < 0.5f ? 1.0f : 0.0f);
        p->setValue (changed.back());
    }
    juce::MemoryBlock state;
    instance->getStateInformation (state);

    for (auto* p : settable)
        p->setValue (0.5f);
    instance->setStateInformation (state.getData(), static_cast<int> (state.getSize()));

    for (size_t i = 0; i < settable.size(); ++i)
        EXPECT_NEAR (settable[i]->getValue(), changed[i], 1.0e-4f) << settable[i]->getName (64);
}

// The bundles the build made, or others named in the environment (the package test
// points these at the bundles extracted from the Debian package).
namespace
{
juce::String bundle (const char* variable, const char* built)
{
    const auto path = juce::SystemStats::getEnvironmentVariable (variable, {});
    return path.isNotEmpty() ? path : juce::String (built);
}
} // namespace

TEST_P (HostedPlugin, HostBypassPlaysTheDryInputOnBothChannels)
{
    // LV2 ports are stereo; VST3 also offers the mono-to-stereo layout.
    std::vector<juce::AudioChannelSet> inputs { juce::AudioChannelSet::stereo() };
    if (juce::String (GetParam().name) == "VST3")
        inputs.push_back (juce::AudioChannelSet::mono());

    for (const auto& input : inputs)
    {
        instance = load (GetParam(), *format);
        ASSERT_NE (instance, nullptr);
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (input);
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        ASSERT_TRUE (instance->setBusesLayout (layout)) << input.getDescription();

        // JUCE's LV2 hosting makes a new plug-in instance in prepareToPlay, so the
        // parameters are set after it.
        instance->prepareToPlay (48000.0, 512);
        parameter ("Mode")->setValueNotifyingHost (kFlangerValue);
        parameter ("Depth")->setValueNotifyingHost (1.0f);
        instance->getBypassParameter()->setValueNotifyingHost (1.0f);

        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        for (int block = 0; block < 8; ++block)
        {
            for (int i = 0; i < 512; ++i)
            {
                const auto t = static_cast<float> (block * 512 + i);
                buffer.setSample (0, i, 0.5f * std::sin (0.03f * t));
                buffer.setSample (1, i, input.size() == 1 ? 0.0f : 0.25f * std::cos (0.07f * t));
            }
            const juce::AudioBuffer<float> dry (buffer);
            instance->processBlock (buffer, midi);
            if (block < 2)
                continue; // parameter changes may reach the plug-in a block late
            for (int i = 0; i < 512; ++i)
            {
                ASSERT_EQ (buffer.getSample (0, i), dry.getSample (0, i)) << input.getDescription() << ", block " << block;
                ASSERT_EQ (buffer.getSample (1, i), dry.getSample (input.size() == 1 ? 0 : 1, i)) << input.getDescription() << ", block " << block;
            }
        }
        // Our `bypass` follows in VST3. An LV2 host owns the port of `bypass` and learns of
        // the change only through the plug-in's editor, which writes the port; JUCE's LV2
        // hosting does not show such writes, so LV2 is left out here.
        if (juce::String (GetParam().name) == "VST3")
        {
            for (auto* p : instance->getParameters())
            {
                if (p->getName (64) == "Bypass")
                {
                    EXPECT_EQ (p->getValue(), 1.0f) << "the power button shows the host's bypass";
                }
            }
        }
        instance->releaseResources();
    }
}

// The factory presets as the VST3 preset files that hosts list, loaded the way hosts load
// them into the built plug-in.
TEST (Vst3Presets, EachFileSetsItsPresetAndLeavesBypassAlone)
{
    juce::VST3PluginFormat format;
    const Format vst3 { "VST3", {}, bundle ("TESS_HOST_VST3", TESS_VST3_PATH) };
    auto instance = load (vst3, format);
    ASSERT_NE (instance, nullptr);

    const juce::File folder (bundle ("TESS_HOST_VST3_PRESETS", TESS_VST3_PRESETS_DIR));
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*.vstpreset").size(), static_cast<int> (presets::kFactory.size()));

    auto& parameters = instance->getParameters();
    ASSERT_EQ (parameters.size(), params::count);
    auto* hostBypass = instance->getBypassParameter();
    for (const auto& preset : presets::kFactory)
    {
        // The values our own processor takes for the preset, as the host sees them.
        ModulationProcessor expected;
        expected.applyPreset (preset);
        hostBypass->setValueNotifyingHost (1.0f);
        pump (*instance);

        juce::MemoryBlock data;
        ASSERT_TRUE (folder.getChildFile (toJuceString (preset.name) + ".vstpreset").loadFileAsData (data)) << preset.name;
        ASSERT_TRUE (loadPresetFile (*instance, data)) << preset.name;
        // The plug-in tells the host to read its values again from the message loop.
        runMessageLoop (20);
        pump (*instance);

        for (int i = 0; i < params::count; ++i)
        {
            const auto id = toJuceString (params::kTable[static_cast<size_t> (i)].id);
            const float want = id == "bypass" ? 1.0f : expected.apvts.getParameter (id)->getValue();
            EXPECT_EQ (parameters[i]->getName (64), expected.apvts.getParameter (id)->getName (64));
            EXPECT_NEAR (parameters[i]->getValue(), want, 1.0e-5f) << preset.name << ": " << id;
        }
    }
}

// Loads the plug-in, runs it, opens and closes its editor and unloads it again, 50 times per
// format in one process, with the host's message loop running between the steps as in a
// DAW: nothing of an instance (a thread, a timer, an event handler registered with the
// host's run loop, code of a library that is unloaded) may outlive it. The sanitizer build
// runs it too.
TEST (HostedLifecycle, FiftyLoadsRunsEditorsAndUnloadsPerFormat)
{
    const Format formats[] {
        { "VST3", [] { return std::make_unique<juce::VST3PluginFormat>(); }, bundle ("TESS_HOST_VST3", TESS_VST3_PATH) },
        { "LV2", [] { return std::make_unique<juce::LV2PluginFormat>(); }, bundle ("TESS_HOST_LV2", TESS_LV2_PATH) },
    };

    for (const auto& current : formats)
    {
        for (int cycle = 0; cycle < 50; ++cycle)
        {
            auto format = current.create();
            auto instance = load (current, *format);
            ASSERT_NE (instance, nullptr) << current.name << ", cycle " << cycle;
            instance->prepareToPlay (48000.0, 512);
            juce::AudioBuffer<float> buffer (2, 512);
            juce::MidiBuffer midi;
            for (int block = 0; block < 8; ++block)
            {
                for (int i = 0; i < 512; ++i)
                {
                    const auto sample = 0.25f * std::sin (0.01f * static_cast<float> (block * 512 + i));
                    buffer.setSample (0, i, sample);
                    buffer.setSample (1, i, sample);
                }
                instance->processBlock (buffer, midi);
            }

            std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
            ASSERT_NE (editor, nullptr) << current.name << ", cycle " << cycle;
            editor->addToDesktop (0);
            editor->setVisible (true);
            runMessageLoop (20);
            editor.reset();
            runMessageLoop (5);

            instance->releaseResources();
            instance.reset();
            format.reset();
            runMessageLoop (5);
        }
    }
}

// The host's message loop collects the callbacks of every file descriptor that is ready,
// then calls them in turn. When one of them unregisters another of the same round (a
// message that destroys the last plug-in instance takes its event handlers, registered
// through the VST3 run loop, with it), the other must not be called: its owner may be
// gone. pluginval's host crashed at exit that way.
TEST (HostMessageLoop, SkipsACallbackThatAnEarlierOneOfTheSameRoundUnregistered)
{
    int first[2], second[2];
    ASSERT_EQ (::pipe (first), 0);
    ASSERT_EQ (::pipe (second), 0);
    ASSERT_LT (first[0], second[0]); // the loop calls in the order of the descriptors

    int firstCalls = 0, secondCalls = 0;
    juce::LinuxEventLoop::registerFdCallback (second[0], [&] (int) { ++secondCalls; });
    juce::LinuxEventLoop::registerFdCallback (first[0], [&] (int fd) {
        ++firstCalls;
        juce::LinuxEventLoop::unregisterFdCallback (fd);
        juce::LinuxEventLoop::unregisterFdCallback (second[0]);
    });
    // Both are ready before the loop looks, so one round finds both.
    ASSERT_EQ (::write (first[1], "x", 1), 1);
    ASSERT_EQ (::write (second[1], "x", 1), 1);
    runMessageLoop (50);

    EXPECT_EQ (firstCalls, 1);
    EXPECT_EQ (secondCalls, 0);
    for (const int fd : { first[0], first[1], second[0], second[1] })
        ::close (fd);
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedPlugin,
                          ::testing::Values (Format { "VST3", [] { return std::make_unique<juce::VST3PluginFormat>(); },
                                                      bundle ("TESS_HOST_VST3", TESS_VST3_PATH) },
                                             Format { "LV2", [] { return std::make_unique<juce::LV2PluginFormat>(); },
                                                      bundle ("TESS_HOST_LV2", TESS_LV2_PATH) }),
                          [] (const auto& test) { return std::string (test.param.name); });

void createWindowManagerAtoms(); // WindowManagerAtoms.cpp

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    createWindowManagerAtoms();
    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
