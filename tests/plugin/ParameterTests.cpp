/*
 * Checks the parameters as a host meets them: their order, ranges and defaults against the table
 * in params, and the conversions between value and text in both directions. A host works with
 * normalised positions from 0 to 1, so the tests convert to real units through each parameter
 * before comparing. Reading a text only returns a position and does not set the parameter, so one
 * processor can serve a whole list of cases.
 */
#include "Processor.h"

#include <gtest/gtest.h>

namespace
{
juce::String text (std::string_view s) { return toJuceString (s); }
} // namespace

TEST (Parameters, HostSeesTheTableInOrder)
{
    ModulationProcessor processor;
    const auto& list = processor.getParameters();
    ASSERT_EQ (list.size(), 12);

    // The position in the host's list has to equal the position in the table, because other code
    // reads values by that index. The assertions inside the loop guard the pointers and list sizes
    // that the following lines rely on.
    for (int i = 0; i < list.size(); ++i)
    {
        const auto& info = params::kTable[static_cast<size_t> (i)];
        SCOPED_TRACE (text (info.id).toStdString());
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (list[i]);
        ASSERT_NE (parameter, nullptr);

        EXPECT_EQ (parameter->getParameterID(), text (info.id));
        EXPECT_EQ (parameter->getVersionHint(), 1);
        EXPECT_EQ (parameter->getName (64), text (info.name));
        EXPECT_EQ (parameter->getLabel(), text (info.label));
        // JUCE keeps the default as a normalised position, so it goes back through the range
        // before it is compared with the table's real value.
        EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (parameter->getDefaultValue()), info.defaultValue);

        const auto& range = parameter->getNormalisableRange();
        EXPECT_EQ (range.start, info.minimum);
        EXPECT_EQ (range.end, info.maximum);
        EXPECT_EQ (range.interval, info.step);
        EXPECT_FALSE (range.symmetricSkew);

        if (info.isChoice())
        {
            auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter);
            ASSERT_NE (choice, nullptr);
            ASSERT_EQ (choice->choices.size(), info.numChoices);
            for (int c = 0; c < info.numChoices; ++c)
                EXPECT_EQ (choice->choices[c], text (info.choices[static_cast<size_t> (c)]));
        }
        else
        {
            EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (parameter), nullptr);
            // The skew is compared for continuous parameters only; a choice is checked by its list
            // of texts instead.
            EXPECT_EQ (range.skew, info.skew);
        }
    }
}

TEST (Parameters, FreshPluginShowsTheDefaults)
{
    ModulationProcessor processor;
    const std::pair<const char*, const char*> expected[] {
        { "bypass", "Active" }, { "mode", "Chorus" }, { "rate", "0.80" },  { "sync", "Free" },
        { "note", "1/4" },      { "depth", "50" },    { "feedback", "0" }, { "wave", "Sine" },
        { "stereo", "50" },     { "tone", "0" },      { "mix", "50" },     { "out", "0.0" },
    };
    for (const auto& [id, shown] : expected)
    {
        auto* parameter = processor.apvts.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        EXPECT_EQ (parameter->getCurrentValueAsText(), juce::String (shown)) << id;
    }
}

TEST (Parameters, RateSkewAndTextConversions)
{
    ModulationProcessor processor;
    auto* rate = processor.apvts.getParameter ("rate");
    // The skew puts 1.0 at the middle of the travel, where a linear range from 0.02 to 12 would
    // have 6.01. That takes an exponent of about 0.277: 0.02 + 11.98 * 0.5^(1 / 0.277) is close to
    // 1.
    EXPECT_FLOAT_EQ (rate->convertFrom0to1 (0.5f), 1.0f);
    EXPECT_FLOAT_EQ (rate->convertFrom0to1 (0.0f), 0.02f);
    EXPECT_FLOAT_EQ (rate->convertFrom0to1 (1.0f), 12.0f);

    struct Case
    {
        const char* id;
        const char* typed;
        float value;
    };
    // Each typed into a fresh plug-in: text that is no number leaves the default.
    const Case cases[] {
        { "rate", "3.456", 3.46f }, { "out", "-30", -24.0f },  { "out", "20", 12.0f },
        { "depth", "33.4", 33.0f }, { "sync", "Sync", 1.0f },  { "note", "1/8T", 10.0f },
        { "mode", "Auto-Pan", 4.0f },
        // The unit may follow the number.
        { "depth", "70 %", 70.0f }, { "out", "-3.5dB", -3.5f }, { "rate", " 2 hz ", 2.0f },
        // Numbers too long for a double, other junk, and finite numbers far out of range.
        { "mix", "1e4011111111111", 50.0f }, { "mix", "9e999999999", 50.0f }, { "rate", "fast", 0.8f },
        { "depth", "12,5", 50.0f },           { "tone", "0x10", 0.0f },        { "stereo", "70 Hz", 50.0f },
        { "out", "1e300", 12.0f },            { "feedback", "-1e300", -90.0f },
        // A choice by its text in any letter case, or by its index (rounded, limited).
        { "mode", "auto-pan", 4.0f }, { "mode", "2", 2.0f }, { "mode", "2.6", 3.0f },
        { "wave", "99", 3.0f },       { "wave", "-1e30", 0.0f }, { "note", "1/2T ", 4.0f },
        { "note", "quarter", 6.0f },  { "bypass", "nan", 0.0f },
    };
    for (const auto& c : cases)
    {
        auto* parameter = processor.apvts.getParameter (c.id);
        // The result passes through the normalised position and back, which for the skewed rate
        // costs a little precision, hence the tolerance.
        EXPECT_NEAR (parameter->convertFrom0to1 (parameter->getValueForText (c.typed)), c.value, 1.0e-5f)
            << c.id << " <- " << c.typed;
    }
}

TEST (Parameters, ShownTextReadsBackToItsValue)
{
    // What a host shows for a value, typed back, gives the same value.
    ModulationProcessor processor;
    for (const auto& info : params::kTable)
    {
        auto* parameter = processor.apvts.getParameter (toJuceString (info.id));
        for (const float position : { 0.0f, 0.013f, 0.25f, 0.5f, 0.77f, 0.999f, 1.0f })
        {
            // Converting from a position also snaps to the parameter's step, so the value is one
            // the parameter can really take. The text has to show enough decimals to tell
            // neighbouring steps apart, or reading it back would land on another value.
            const float value = parameter->convertFrom0to1 (position);
            const auto shown = parameter->getText (parameter->convertTo0to1 (value), 1024);
            EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (parameter->getValueForText (shown)), value)
                << info.id << " shown as " << shown;
            // With the unit too, as a host that shows it may send it back.
            if (! info.label.empty())
            {
                EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (parameter->getValueForText (shown + " " + parameter->getLabel())), value)
                    << info.id << " shown as " << shown;
            }
        }
    }
}

