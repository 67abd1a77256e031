#include "Entry.h"

#include "tess/ScaledEditor.h"

juce::AudioProcessorEditor* createHostEditor (ModulationProcessor& processor, const juce::File& sizeFile)
{
    return new tess::ScaledEditor (processor, processor.ModulationProcessor::createEditor(), sizeFile);
}

namespace
{
// The processor as hosts see it: its editor comes inside the window-scaling wrapper.
// ModulationProcessor::createEditor() itself returns the bare product editor.
class PluginProcessor final : public ModulationProcessor
{
public:
    juce::AudioProcessorEditor* createEditor() override { return createHostEditor (*this, tess::uiScaleFile()); }
};
} // namespace

// The plug-in client's factory: every format wrapper creates the processor here.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new PluginProcessor(); }
