#include "Processor.h"

// The plug-in client's factory: every format wrapper creates the processor here.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new ModulationProcessor(); }
