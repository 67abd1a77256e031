// The Standalone application with an empty editor: the baseline of bench/editor-cpu.sh.
//
// This executable is built like the product's Standalone (JUCE's standalone wrapper
// linked against the shared code library) but brings its own createPluginFilter(), so
// the plug-in entry's is not linked in. The processor, its audio set-up and the window
// are the product's; only the editor is a plain surface of the same size, painted once.
// What the product's Standalone costs beyond this is what its editor costs.

#include "Processor.h"
#include "StandaloneAudio.h"

#include "tess/Palette.h"

namespace
{
class EmptyEditor final : public juce::AudioProcessorEditor
{
public:
    explicit EmptyEditor (juce::AudioProcessor& processorToEdit) : AudioProcessorEditor (processorToEdit)
    {
        setOpaque (true);
        setSize (780, 650); // the product's window at 100 %
    }

    void paint (juce::Graphics& g) override { g.fillAll (tess::kBg); }
};

class EmptyEditorProcessor final : public ModulationProcessor
{
public:
    juce::AudioProcessorEditor* createEditor() override { return new EmptyEditor (*this); }
};
} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    quietenJackMessages();
    return new EmptyEditorProcessor();
}
