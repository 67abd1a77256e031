/*
 * Asks the processor for the fixed facts a host reads and for its verdict on eight pairs of
 * channel sets, then runs audio through the mono to stereo layout. The first test only asks
 * questions. The second depends on its order: the layout is applied, the parameters are set, and
 * the processor is prepared before a block goes through it.
 */
#include "PluginHelpers.h"

#include <gtest/gtest.h>

TEST (Buses, IdentityAndLayouts)
{
    ModulationProcessor processor;
    EXPECT_EQ (processor.getName(), "Tess Modulation");
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.1);
    EXPECT_EQ (processor.getLatencySamples(), 0);
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (processor.getMainBusNumOutputChannels(), 2);

    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set input, output;
        bool accepted;
    };
    // The output has to be stereo, while the input may be mono or stereo; the six refused pairs
    // each break one side of that rule.
    const Case cases[] {
        { Set::stereo(), Set::stereo(), true },        { Set::mono(), Set::stereo(), true },
        { Set::stereo(), Set::mono(), false },         { Set::mono(), Set::mono(), false },
        { Set::disabled(), Set::stereo(), false },     { Set::create5point1(), Set::stereo(), false },
        { Set::stereo(), Set::create5point1(), false }, { Set::stereo(), Set::disabled(), false },
    };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.input);
        layout.outputBuses.add (c.output);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.accepted)
            << c.input.getDescription() << " -> " << c.output.getDescription();
    }
}

TEST (Buses, MonoInputIsProcessedOnBothChannels)
{
    ModulationProcessor processor;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::mono());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (processor.setBusesLayout (layout));
    ASSERT_EQ (processor.getTotalNumInputChannels(), 1);

    // Tremolo at full depth, no stereo offset: both channels are the same signal; with
    // an offset they differ in modulation phase only.
    setParameter (processor, "mode", tessdsp::tremolo);
    setParameter (processor, "depth", 100.0f);
    for (float stereo : { 0.0f, 50.0f })
    {
        setParameter (processor, "stereo", stereo);
        processor.prepareToPlay (48000.0, 512);
        // processBlock works in place, so the buffer needs two channels for the stereo output
        // although only the first carries input.
        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        for (int i = 0; i < 512; ++i)
            buffer.setSample (0, i, 0.5f);
        buffer.setSample (1, 0, 123.0f); // whatever the host left in the right channel
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);

        // Largest gap between the channels at the same sample. Without an offset it must be
        // exactly zero; with one, a single sample differing by more than 0.1 is enough.
        float difference = 0.0f;
        for (int i = 0; i < 512; ++i)
            difference = std::max (difference, std::abs (buffer.getSample (0, i) - buffer.getSample (1, i)));
        if (stereo == 0.0f)
            EXPECT_EQ (difference, 0.0f);
        else
            EXPECT_GT (difference, 0.1f);
        // The input stays at 0.5, so a higher peak on the right would show that the 123 had leaked
        // into the output.
        EXPECT_LE (buffer.getMagnitude (1, 0, 512), 0.5f);
    }
}
