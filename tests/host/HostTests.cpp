// Loads the built VST3 and LV2 plug-ins through JUCE's own hosting, as a DAW would,
// and checks what a host sees: parameters, audio processing and state recall.

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
struct Format
{
    const char* name;
    std::function<std::unique_ptr<juce::AudioPluginFormat>()> create;
    juce::String path;
};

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

    // Some formats pass parameter changes between host and plug-in only while processing.
    static void pump (juce::AudioPluginInstance& plugin)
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

TEST_P (HostedPlugin, ShowsNameAndTwelveParameters)
{
    EXPECT_EQ (instance->getName(), "Tess Modulation");

    // The wrappers add a host bypass of their own, which is not one of ours.
    juce::StringArray names;
    for (auto* p : instance->getParameters())
        if (p != instance->getBypassParameter())
            names.add (p->getName (64));
    juce::StringArray expected { "Bypass", "Mode", "Rate", "Tempo Sync", "Note", "Depth",
                                 "Feedback", "Wave", "Stereo", "Tone", "Mix", "Output" };
    if (juce::String (GetParam().name) == "LV2")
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
    const Range ranges[] {
        { "Mode", "Chorus", "Chorus", "Vibrato" }, { "Rate", "0.02", "0.80", "12.00" },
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
    parameter ("Mode")->setValueNotifyingHost (1.0f / 5.0f); // Flanger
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
    const auto shown = restoredMode->getCurrentValueAsText();
    EXPECT_TRUE (shows (shown, "Tremolo") || shows (shown, "3")) << shown;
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

INSTANTIATE_TEST_SUITE_P (Formats, HostedPlugin,
                          ::testing::Values (Format { "VST3", [] { return std::make_unique<juce::VST3PluginFormat>(); },
                                                      bundle ("TESS_HOST_VST3", TESS_VST3_PATH) },
                                             Format { "LV2", [] { return std::make_unique<juce::LV2PluginFormat>(); },
                                                      bundle ("TESS_HOST_LV2", TESS_LV2_PATH) }),
                          [] (const auto& test) { return std::string (test.param.name); });

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
