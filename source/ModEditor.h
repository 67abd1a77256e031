#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class ModulationProcessor;

namespace tess
{
class Editor;
}

// The product's editor: the modulation screen above the parameter panel configured for
// this product's parameters. The caller owns the result.
juce::AudioProcessorEditor* createModEditor (ModulationProcessor& processor);

// The parts of an editor that createModEditor made: the parameter panel and the
// modulation screen above it. Null for any other editor.
tess::Editor* panelOf (juce::AudioProcessorEditor& editor);
juce::Component* screenOf (juce::AudioProcessorEditor& editor);
