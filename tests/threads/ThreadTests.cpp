// The plug-in under the load a host puts on it: an audio thread processing blocks with
// parameter automation, the message thread opening, ticking, painting and closing
// editors, and a third thread saving and restoring the state, all at once. Under the
// thread sanitizer this finds data races; in every build it checks that the audio thread
// never allocates or takes a lock while processing.

#include "AllocationCounter.h"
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
