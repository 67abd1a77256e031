#include "Processor.h"

#include "tess/ScaledEditor.h"

namespace
{
// The processor as hosts see it: its editor comes inside the window-scaling wrapper.
// ModulationProcessor::createEditor() itself returns the bare product editor.
class PluginProcessor final : public ModulationProcessor
{
public:
    juce::AudioProcessorEditor* createEditor() override
    {
        return new tess::ScaledEditor (*this, ModulationProcessor::createEditor());
    }
};
} // namespace

// The plug-in client's factory: every format wrapper creates the processor here.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new PluginProcessor(); }
