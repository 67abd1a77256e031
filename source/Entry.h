#pragma once

#include "Processor.h"

// The editor hosts receive: the product's editor inside the window-scaling wrapper,
// which remembers the chosen scale in sizeFile.
juce::AudioProcessorEditor* createHostEditor (ModulationProcessor& processor, const juce::File& sizeFile);
