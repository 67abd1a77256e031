#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class ModulationProcessor;

// The product's editor: the modulation screen above the parameter panel configured for
// this product's parameters. The caller owns the result.
juce::AudioProcessorEditor* createModEditor (ModulationProcessor& processor);
