// What the processor shows each plug-in format's wrapper: its programs (the factory
// presets under LV2), the host's bypass, bypassed processing, and the parameter reports
// from which JUCE's LV2 wrapper tells the host the values.

#include "PluginHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
using Processor = juce::AudioProcessor;

// The processor as a format's wrapper creates it.
std::unique_ptr<ModulationProcessor> createFor (Processor::WrapperType type)
{
    Processor::setTypeOfNextNewPlugin (type);
    std::unique_ptr<ModulationProcessor> processor (dynamic_cast<ModulationProcessor*> (createPluginFilter()));
    Processor::setTypeOfNextNewPlugin (Processor::wrapperType_Undefined);
    return processor;
}

// The parameters whose changes a wrapper hears about.
struct ReportedParameters final : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (Processor*, int index, float) override { indices.insert (index); }
    void audioProcessorChanged (Processor*, const ChangeDetails&) override {}
    std::set<int> indices;
};
} // namespace

TEST (HostFacing, ProgramsAndBypassPerFormat)
{
    enum Bypass
    {
        none,         // the host keeps a bypass of its own
        ownParameter, // `bypass` itself
        portFollower  // a stand-in that passes the LV2 port on to `bypass`
    };
    struct Case
    {
        Processor::WrapperType type;
        int programs;
        Bypass bypass;
    };
    const Case cases[] {
        { Processor::wrapperType_Undefined, 1, none },       { Processor::wrapperType_Standalone, 1, none },
        { Processor::wrapperType_AudioUnit, 1, none },       { Processor::wrapperType_VST3, 1, ownParameter },
        { Processor::wrapperType_LV2, static_cast<int> (presets::kFactory.size()), portFollower },
    };
    for (const auto& c : cases)
    {
        const auto processor = createFor (c.type);
        const auto format = Processor::getWrapperTypeDescription (c.type);
        ASSERT_EQ (processor->getNumPrograms(), c.programs) << format;
        for (int i = 0; i < c.programs; ++i)
            EXPECT_EQ (processor->getProgramName (i), c.programs == 1 ? juce::String ("Default") : toJuceString (presets::kFactory[static_cast<size_t> (i)].name))
                << format;

        auto* bypass = processor->getBypassParameter();
        switch (c.bypass)
        {
            case none: EXPECT_EQ (bypass, nullptr) << format; break;
            case ownParameter: EXPECT_EQ (bypass, processor->apvts.getParameter ("bypass")) << format; break;
            case portFollower:
                ASSERT_NE (bypass, nullptr) << format;
                EXPECT_FALSE (processor->getParameters().contains (bypass)) << format;
                break;
        }
    }
}

TEST (HostFacing, LV2ProgramsApplyTheFactoryPresetsAndLeaveBypassAlone)
{
    const auto processor = createFor (Processor::wrapperType_LV2);
    setParameter (*processor, "bypass", 1.0f);

    for (size_t i = 0; i < presets::kFactory.size(); ++i)
    {
        const auto& preset = presets::kFactory[i];
        processor->setCurrentProgram (static_cast<int> (i));
        EXPECT_EQ (processor->getCurrentProgram(), static_cast<int> (i));

        auto expected = presets::values (preset);
        expected[params::bypass] = 1.0f;
        const auto actual = snapshot (*processor);
        for (size_t p = 0; p < expected.size(); ++p)
            EXPECT_NEAR (actual[p], expected[p], 1.0e-4f) << preset.name << ": " << params::kTable[p].id;
    }

    // A program number the host cannot have got from us changes nothing.
    const auto before = snapshot (*processor);
    processor->setCurrentProgram (static_cast<int> (presets::kFactory.size()));
    processor->setCurrentProgram (-1);
    EXPECT_EQ (snapshot (*processor), before);
}

TEST (HostFacing, LV2EnabledPortMovesBypassOnlyWhenItChanges)
{
    // JUCE's LV2 wrapper writes the port into the reported bypass parameter before every
    // block (1 for bypassed); the power button sets `bypass` directly.
    enum Actor
    {
        port,
        powerButton
    };
    struct Step
    {
        Actor actor;
        float value;
        float bypassAfter;
    };
    struct Case
    {
        const char* name;
        float restoredBypass;
        std::vector<Step> steps;
    };
    const Case cases[] {
        { "a host that starts the plug-in enabled keeps the restored bypass", 1.0f,
          { { port, 0.0f, 1.0f }, { port, 0.0f, 1.0f }, { powerButton, 0.0f, 0.0f }, { port, 0.0f, 0.0f } } },
        { "the host's switch and the power button take turns", 0.0f,
          { { port, 0.0f, 0.0f },
            { port, 1.0f, 1.0f },
            { port, 1.0f, 1.0f },
            { powerButton, 0.0f, 0.0f },
            { port, 1.0f, 0.0f },
            { port, 0.0f, 0.0f },
            { powerButton, 1.0f, 1.0f },
            { port, 0.0f, 1.0f },
            { port, 1.0f, 1.0f },
            { port, 0.0f, 0.0f } } },
        { "a host that starts the plug-in bypassed bypasses it", 0.0f, { { port, 1.0f, 1.0f }, { port, 1.0f, 1.0f } } },
    };
    for (const auto& c : cases)
    {
        const auto processor = createFor (Processor::wrapperType_LV2);
        setParameter (*processor, "bypass", c.restoredBypass);
        auto* hostBypass = processor->getBypassParameter();
        ASSERT_NE (hostBypass, nullptr);
        for (size_t s = 0; s < c.steps.size(); ++s)
        {
            const auto& step = c.steps[s];
            if (step.actor == port)
                hostBypass->setValueNotifyingHost (step.value);
            else
                setParameter (*processor, "bypass", step.value);
            EXPECT_EQ (processor->rawValue (params::bypass), step.bypassAfter) << c.name << ", step " << s;
        }
    }
}

TEST (HostFacing, HostBypassPlaysTheDryInputOnBothChannels)
{
    // Audio Unit hosts keep their own bypass and call processBlockBypassed.
    for (const auto& input : { juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo() })
    {
        const auto processor = createFor (Processor::wrapperType_AudioUnit);
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (input);
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        ASSERT_TRUE (processor->setBusesLayout (layout));
        setParameter (*processor, "mode", tessdsp::flanger); // which would change every sample
        setParameter (*processor, "depth", 100.0f);
        processor->prepareToPlay (48000.0, 256);

        juce::MidiBuffer midi;
        for (int block = 0; block < 4; ++block)
        {
            juce::AudioBuffer<float> buffer (2, 256);
            for (int i = 0; i < 256; ++i)
            {
                const auto t = static_cast<float> (block * 256 + i);
                buffer.setSample (0, i, 0.5f * std::sin (0.03f * t));
                buffer.setSample (1, i, input.size() == 1 ? 123.0f : 0.25f * std::cos (0.07f * t)); // mono: what the host left there
            }
            const juce::AudioBuffer<float> dry (buffer);
            processor->processBlockBypassed (buffer, midi);
            for (int i = 0; i < 256; ++i)
            {
                ASSERT_EQ (buffer.getSample (0, i), dry.getSample (0, i)) << input.getDescription();
                ASSERT_EQ (buffer.getSample (1, i), dry.getSample (input.size() == 1 ? 0 : 1, i)) << input.getDescription();
            }
        }
    }
}

// Hosts take a parameter report for a change: preparing the processor, or restoring the
// values it already has, reports nothing in any format. An LV2 preset reports exactly the
// parameters it sets, which the bundle's preset descriptions list with their values, and
// never `bypass`.
TEST (HostFacing, ReportsOnlyWhatChanges)
{
    const auto unchangedState = stateOf (*createFor (Processor::wrapperType_Undefined));

    for (const auto type : { Processor::wrapperType_LV2, Processor::wrapperType_VST3 })
    {
        const auto processor = createFor (type);
        const auto format = Processor::getWrapperTypeDescription (type);
        ReportedParameters reported;
        processor->addListener (&reported);

        processor->prepareToPlay (48000.0, 256);
        EXPECT_TRUE (reported.indices.empty()) << format << ", after preparation";

        processor->setStateInformation (unchangedState.getData(), static_cast<int> (unchangedState.getSize()));
        EXPECT_TRUE (reported.indices.empty()) << format << ", after restoring the same values";

        if (type == Processor::wrapperType_LV2)
        {
            processor->setCurrentProgram (5);
            std::set<int> setByPresets;
            for (int i = 0; i < params::count; ++i)
                if (presets::sets (static_cast<params::Index> (i)))
                    setByPresets.insert (i);
            EXPECT_EQ (reported.indices, setByPresets) << format << ", after a preset";
        }
        processor->removeListener (&reported);
    }
}
