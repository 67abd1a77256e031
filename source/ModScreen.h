#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ModulationProcessor;

// The live picture of the effect above the panel: mode, rate, one LFO cycle with a dot per
// channel and a small picture of what the mode does to the sound. It only reads the
// processor, and repaints itself 40 times a second.
std::unique_ptr<juce::Component> createModScreen (ModulationProcessor& processor);
