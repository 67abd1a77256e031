/*
 * Runs half a second of demo audio through the processor, then builds its editor, ticks the timers
 * once and writes the drawn image as a PNG. The audio must come first, since the editor is drawn
 * from the state it leaves behind.
 */
#include "Snapshot.h"

#include "AtomicFile.h"
#include "Demo.h"
#include "Entry.h"
#include "Failure.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>

namespace tessrender
{
namespace
{
// Calls every timer of a component tree once, as the first tick after opening would.
void tickTimers (juce::Component& component)
{
    // Timers fire from the message loop, which gets no turn during this call, so they are called
    // by hand.
    if (auto* timer = dynamic_cast<juce::Timer*> (&component))
        timer->timerCallback();
    for (auto* child : component.getChildren())
        tickTimers (*child);
}
} // namespace

void snapshot (ModulationProcessor& processor, const juce::File& output, int scalePercent, bool quiet)
{
    requireWritable (output);

    constexpr double kSampleRate = 48000.0;
    constexpr int kBlock = 512;
    processor.prepareToPlay (kSampleRate, kBlock);
    auto audio = demoSignal (kSampleRate);
    juce::MidiBuffer midi;
    // Whole blocks only: 24000 / 512 gives 46 blocks, or 23552 frames, which the demo signal must
    // cover.
    for (int start = 0; start + kBlock <= static_cast<int> (kSampleRate / 2); start += kBlock)
    {
        // Refers to the samples at start without copying, so processing is in place.
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start, kBlock);
        processor.processBlock (block, midi);
    }

    // The editor remembers its scale in a file of the snapshot's own.
    const auto scratch = juce::File::createTempFile ("tess-snapshot");
    scratch.createDirectory();
    const auto sizeFile = scratch.getChildFile ("window-size.txt");
    sizeFile.replaceWithText (juce::String (scalePercent));
    juce::Image image;
    {
        // The scope destroys the editor before its scratch folder is deleted.
        std::unique_ptr<juce::AudioProcessorEditor> editor (createHostEditor (processor, sizeFile));
        tickTimers (*editor);
        image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    }
    scratch.deleteRecursively();

    juce::MemoryOutputStream png;
    juce::PNGImageFormat format;
    if (! image.isValid() || ! format.writeImageToStream (image, png))
        runError ("cannot draw the editor");
    writeBytes (output, png.getMemoryBlock());
    if (! quiet)
        std::printf ("%s (%d x %d)\n", output.getFullPathName().toRawUTF8(), image.getWidth(), image.getHeight());
}
} // namespace tessrender
