// The plug-in under the load a host puts on it: an audio thread processing blocks with
// parameter automation, the message thread opening, ticking, painting and closing
// editors, and a third thread saving and restoring the state, all at once; and the same
// through the CLAP entry, with a CLAP host's two threads. Under the thread sanitizer this
// finds data races; in every build it checks that the audio thread never allocates or
// takes a lock while processing.

#include "AllocationCounter.h"
#if TESS_CLAP
 #include "LinkedClap.h"
#endif
#include "PluginHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
struct PlayingHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (132.0);
        info.setPpqPosition (ppq.load());
        info.setIsPlaying (true);
        return info;
    }
    std::atomic<double> ppq { 0.0 };
};

void tickTimers (juce::Component& component)
{
    if (auto* timer = dynamic_cast<juce::Timer*> (&component))
        timer->timerCallback();
    for (auto* child : component.getChildren())
        tickTimers (*child);
}

// Runs the message-thread part of the test inside a real message loop, so that the
// asynchronous updates of the parameter attachments are delivered as in a host.
class EditorChurn
{
public:
    EditorChurn (juce::AudioProcessor& p, int rounds) : processor (p), remaining (rounds) {}

    void start() { juce::MessageManager::callAsync ([this] { step(); }); }
    int editorsOpened() const { return opened; }

private:
    void step()
    {
        if (remaining-- <= 0)
        {
            editor.reset();
            juce::MessageManager::getInstance()->stopDispatchLoop();
            return;
        }
        // Every other round a new editor; in between the open one ticks and paints.
        if (editor == nullptr || remaining % 2 == 0)
        {
            editor.reset (processor.createEditor());
            ++opened;
        }
        tickTimers (*editor);
        auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        juce::ignoreUnused (image);
        juce::Timer::callAfterDelay (5, [this] { step(); });
    }

    juce::AudioProcessor& processor;
    int remaining;
    int opened = 0;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};
} // namespace

TEST (Threads, AudioEditorsAndStateTogether)
{
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    PlayingHead head;
    processor->setPlayHead (&head);
    processor->prepareToPlay (48000.0, 256);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 }, allocationsWhileProcessing { 0 }, locksWhileProcessing { 0 }, restores { 0 };
    std::atomic<bool> finite { true };

    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        const auto& parameters = processor->getParameters();
        for (int n = 0; ! stop.load(); ++n)
        {
            // Automation, as a host applies it before each block.
            parameters[n % parameters.size()]->setValueNotifyingHost (static_cast<float> ((n * 37) % 101) / 100.0f);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (c, i, 0.25f * std::sin (0.02f * static_cast<float> (n * 256 + i)));
            {
                allocations::Scope scope;
                processor->processBlock (buffer, midi);
                allocationsWhileProcessing += scope.count();
                locksWhileProcessing += scope.locks();
            }
            for (int i = 0; i < 256; ++i)
                if (! std::isfinite (buffer.getSample (0, i)))
                    finite = false;
            head.ppq = head.ppq.load() + 256.0 / 48000.0 * 132.0 / 60.0;
            ++blocks;
        }
    });

    std::thread state ([&] {
        while (! stop.load())
        {
            juce::MemoryBlock block;
            processor->getStateInformation (block);
            processor->setStateInformation (block.getData(), static_cast<int> (block.getSize()));
            const auto partial = blockWithText (R"(<TessModulation><PARAM id="mode" value="2"/></TessModulation>)");
            processor->setStateInformation (partial.getData(), static_cast<int> (partial.getSize()));
            ++restores;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });

    EditorChurn churn (*processor, 40);
    churn.start();
    juce::MessageManager::getInstance()->runDispatchLoop();

    stop = true;
    audio.join();
    state.join();
    processor->setPlayHead (nullptr);

    EXPECT_EQ (churn.editorsOpened(), 21);
    EXPECT_GT (blocks.load(), 10);
    EXPECT_GT (restores.load(), 10);
    EXPECT_TRUE (finite.load());
    EXPECT_EQ (allocationsWhileProcessing.load(), 0);
    EXPECT_EQ (locksWhileProcessing.load(), 0);
}

#if TESS_CLAP
TEST (Threads, ClapHostsThreadsTogether)
{
    // A CLAP host's two threads: the audio thread processes blocks with automation and
    // transport events inside them, while the main thread opens and closes the editor,
    // runs the plug-in's timer (which runs JUCE's messages and tells the editor of the
    // automation), reads values and their texts, and saves and restores the state
    // through streams of a few bytes.
    claphost::Host host (linkedClapEntry());
    ASSERT_NE (host.gui, nullptr);
    ASSERT_TRUE (host.activate (48000.0, 1, 256));

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 }, allocationsWhileProcessing { 0 }, locksWhileProcessing { 0 };
    std::atomic<bool> finite { true }, processed { true };

    std::thread audio ([&] {
        host.startProcessing();
        std::vector<float> left (256), right (256);
        claphost::EventList events;
        claphost::RenderSettings playing;
        playing.bpm = 132.0;
        playing.playing = true;
        for (int n = 0; ! stop.load() || n < 20; ++n)
        {
            const auto& info = params::kTable[static_cast<size_t> (n % params::count)];
            events.clear();
            events.addParameter (static_cast<uint32_t> (n * 37 % 256), tessclap::kParameterIds[static_cast<size_t> (n % params::count)],
                                 info.minimum + (info.maximum - info.minimum) * ((n * 37) % 101) / 100.0);
            const auto transport = claphost::transportAt (playing, n * 256.0 / 48000.0 * 132.0 / 60.0);
            events.addTransport (128, transport);
            for (int i = 0; i < 256; ++i)
                left[static_cast<size_t> (i)] = right[static_cast<size_t> (i)] = 0.25f * std::sin (0.02f * static_cast<float> (n * 256 + i));
            {
                allocations::Scope scope;
                if (host.process (left.data(), right.data(), 256, events, &transport) != CLAP_PROCESS_CONTINUE)
                    processed = false;
                allocationsWhileProcessing += scope.count();
                locksWhileProcessing += scope.locks();
            }
            for (int i = 0; i < 256; ++i)
                if (! std::isfinite (left[static_cast<size_t> (i)]))
                    finite = false;
            ++blocks;
        }
        host.stopProcessing();
    });

    const auto& gui = *host.gui;
    int restores = 0;
    for (int round = 0; round < 20; ++round)
    {
        if (round % 4 == 0)
        {
            ASSERT_TRUE (gui.create (host.plugin, CLAP_WINDOW_API_X11, false));
        }
        for (int tick = 0; tick < 5; ++tick)
        {
            host.runTimers();
            for (const auto id : tessclap::kParameterIds)
                EXPECT_TRUE (host.text (id, host.value (id)));
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
        const auto block = host.saveState (3);
        ASSERT_TRUE (block);
        EXPECT_TRUE (host.loadState (*block, 5));
        ++restores;
        if (round % 4 == 3)
            gui.destroy (host.plugin);
    }

    stop = true;
    audio.join();
    host.deactivate();

    EXPECT_GT (blocks.load(), 20);
    EXPECT_EQ (restores, 20);
    EXPECT_EQ (host.rescans.size(), 20u);
    EXPECT_TRUE (processed.load());
    EXPECT_TRUE (finite.load());
    EXPECT_EQ (allocationsWhileProcessing.load(), 0);
    EXPECT_EQ (locksWhileProcessing.load(), 0);
    EXPECT_EQ (host.wrongThreadCalls, 0);
}
#endif
