#include "AllocationCounter.h"
#include "PluginHelpers.h"

#include <gtest/gtest.h>

namespace
{
struct FakePlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! reports)
            return {};
        PositionInfo info;
        info.setBpm (bpm);
        info.setPpqPosition (ppq);
        info.setIsPlaying (playing);
        return info;
    }

    bool reports = true;
    double bpm = 128.0;
    double ppq = 0.0;
    bool playing = true;
};
} // namespace

TEST (Realtime, ProcessBlockNeverAllocatesOrLocks)
{
    // The counters must see allocations and locks, or the test proves nothing.
    if (allocations::counts())
    {
        allocations::Scope scope;
        const juce::String probe = juce::String::repeatedString ("probe", 100);
        ASSERT_GE (scope.count(), 1);
        juce::CriticalSection section;
        const juce::ScopedLock lock (section);
        ASSERT_GE (scope.locks(), 1);
    }

    for (bool mono : { false, true })
    {
        ModulationProcessor processor;
        FakePlayHead playHead;
        processor.setPlayHead (&playHead);
        if (mono)
        {
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (juce::AudioChannelSet::mono());
            layout.outputBuses.add (juce::AudioChannelSet::stereo());
            ASSERT_TRUE (processor.setBusesLayout (layout));
        }
        processor.prepareToPlay (44100.0, 1024);

        juce::AudioBuffer<float> buffer (2, 1024);
        juce::MidiBuffer midi;
        int blocks = 0;
        for (int mode = 0; mode < tessdsp::kModeCount; ++mode)
            for (int wave = 0; wave < 4; ++wave)
                for (int blockSize : { 0, 1, 64, 1024 })
                {
                    setParameter (processor, "mode", static_cast<float> (mode));
                    setParameter (processor, "wave", static_cast<float> (wave));
                    setParameter (processor, "sync", static_cast<float> (wave % 2));
                    setParameter (processor, "depth", static_cast<float> (wave * 30));
                    setParameter (processor, "feedback", wave % 2 ? 90.0f : -90.0f);
                    setParameter (processor, "tone", static_cast<float> (wave * 60 - 100));
                    setParameter (processor, "bypass", blockSize == 64 ? 1.0f : 0.0f);
                    playHead.reports = wave != 3;
                    playHead.playing = wave != 2;
                    playHead.ppq += 0.37;

                    buffer.setSize (2, blockSize, false, false, true);
                    for (int c = 0; c < 2; ++c)
                        for (int i = 0; i < blockSize; ++i)
                            buffer.setSample (c, i, 0.3f * std::sin (0.01f * static_cast<float> (i + c)));

                    allocations::Scope scope;
                    processor.processBlock (buffer, midi);
                    ASSERT_EQ (scope.count(), 0) << "mode " << mode << ", wave " << wave << ", block " << blockSize;
                    ASSERT_EQ (scope.locks(), 0) << "mode " << mode << ", wave " << wave << ", block " << blockSize;
                    ++blocks;
                }
        EXPECT_EQ (blocks, 96);
        processor.setPlayHead (nullptr);
    }
}
