/*
 * Runs the audio calls over a grid of settings and block sizes, with an allocations::Scope around
 * each round, and requires both of its counts to be 0. The first test calls the JUCE processor
 * directly, the second goes through the CLAP entry. Parameters, events and input samples are
 * prepared before the Scope opens, so only the plug-in's own work is counted. Where counts() is
 * false the counts stay 0, and the runs check only the remaining assertions.
 */
#include "AllocationCounter.h"
#if TESS_CLAP
 #include "LinkedClap.h"
#endif
#include "PluginHelpers.h"

#include <gtest/gtest.h>

namespace
{
struct FakePlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        // An empty result stands for a host that gives no position at all, which is a different
        // case from one that reports a stopped transport.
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
        // Confined to this block, so its counts end before the real measurements. The
        // 500-character string must allocate and the lock must reach pthread_mutex_lock; under the
        // thread sanitizer neither is counted, so the probe is skipped.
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
            // The bus layout has to be settled before prepareToPlay, which sets the processor up
            // for it.
            ASSERT_TRUE (processor.setBusesLayout (layout));
        }
        processor.prepareToPlay (44100.0, 1024);

        // Two channels even with mono input, because the output is stereo and processBlock works
        // in place.
        juce::AudioBuffer<float> buffer (2, 1024);
        juce::MidiBuffer midi;
        int blocks = 0;
        for (int mode = 0; mode < tessdsp::kModeCount; ++mode)
            for (int wave = 0; wave < 4; ++wave)
                for (int blockSize : { 0, 1, 64, 1024 })
                {
                    setParameter (processor, "mode", static_cast<float> (mode));
                    setParameter (processor, "wave", static_cast<float> (wave));
                    // The other settings follow from wave: 0 to 3 give sync 0, 1, 0, 1, depth 0,
                    // 30, 60, 90 and tone -100, -40, 20, 80.
                    setParameter (processor, "sync", static_cast<float> (wave % 2));
                    setParameter (processor, "depth", static_cast<float> (wave * 30));
                    setParameter (processor, "feedback", wave % 2 ? 90.0f : -90.0f);
                    setParameter (processor, "tone", static_cast<float> (wave * 60 - 100));
                    // Only the 64-sample block is bypassed, so each run through the sizes goes
                    // into bypass after the 1-sample block and out of it again at 1024.
                    setParameter (processor, "bypass", blockSize == 64 ? 1.0f : 0.0f);
                    // Wave 3 has sync on but no position to follow, wave 1 has sync on with a
                    // running transport.
                    playHead.reports = wave != 3;
                    playHead.playing = wave != 2;
                    playHead.ppq += 0.37;

                    // The last argument keeps the memory already held when the buffer shrinks, so
                    // the sizes up to 1024 reuse the first allocation.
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
        // 6 modes, 4 waves and 4 block sizes make 96. Adding a mode changes this number.
        EXPECT_EQ (blocks, 96);
        // The play head is declared after the processor and so destroyed before it; detaching it
        // keeps the processor from holding a dangling pointer.
        processor.setPlayHead (nullptr);
    }
}

#if TESS_CLAP
TEST (Realtime, ClapProcessNeverAllocatesOrLocks)
{
    // The CLAP entry, linked into this program: every call CLAP gives to the audio thread,
    // with parameter and transport events inside the blocks.
    claphost::Host host (linkedClapEntry());
    ASSERT_TRUE (host.activate (44100.0, 1, 1024));
    ASSERT_TRUE (host.startProcessing());

    // 1024 samples match the largest block announced to activate.
    std::vector<float> left (1024), right (1024), mono (1024);
    claphost::EventList events;
    int blocks = 0;
    for (int mode = 0; mode < tessdsp::kModeCount; ++mode)
        for (uint32_t frames : { 0u, 1u, 64u, 1024u })
        {
            events.clear();
            // Guards the unsigned subtraction for an empty block. With 1024 frames last is 1023,
            // which puts the parameter events at 0, 341, 511, 511 and 1023: both ends of the block
            // and points inside it.
            const uint32_t last = frames > 0 ? frames - 1 : 0;
            events.addParameter (0, tessclap::kParameterIds[params::mode], mode);
            events.addParameter (last / 3, tessclap::kParameterIds[params::sync], blocks % 2);
            events.addParameter (last / 2, tessclap::kParameterIds[params::depth], blocks * 7 % 100);
            events.addParameter (last / 2, tessclap::kParameterIds[params::feedback], blocks % 2 ? 90 : -90);
            events.addParameter (last, tessclap::kParameterIds[params::bypass], frames == 64 ? 1 : 0);
            auto transport = claphost::transportAt ({ 44100.0, 1024, 128.0, 0.0, true, {} }, 0.37 * blocks);
            events.addTransport (last / 2, transport);
            for (uint32_t i = 0; i < frames; ++i)
                left[i] = right[i] = mono[i] = 0.3f * std::sin (0.01f * static_cast<float> (i));
            const float* monoInput[] { mono.data() };

            allocations::Scope scope;
            const bool monoIn = blocks % 4 == 0;
            // Every third block, starting with the first, gets no transport pointer, though its
            // event list still holds a transport event.
            ASSERT_EQ (host.process (left.data(), right.data(), frames, events, blocks % 3 ? &transport : nullptr,
                                     monoIn ? monoInput : nullptr, monoIn ? 1 : 2),
                       CLAP_PROCESS_CONTINUE);
            // Sends the same events again outside process. The Scope is still open, so flush and
            // the reset after every fifth block are held to the same rule.
            host.flush (events);
            if (blocks % 5 == 0)
                host.reset();
            ASSERT_EQ (scope.count(), 0) << "mode " << mode << ", " << frames << " frames";
            ASSERT_EQ (scope.locks(), 0) << "mode " << mode << ", " << frames << " frames";
            ++blocks;
        }
    // 6 modes with 4 block sizes each.
    EXPECT_EQ (blocks, 24);
    EXPECT_EQ (host.wrongThreadCalls, 0);
}
#endif
