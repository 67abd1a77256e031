#pragma once

// Parameter settings from the command line: ID=VALUE pairs checked against the
// parameter table, the listing of the parameters, and the plug-in's state in files.

#include "Processor.h"

#include <vector>

namespace tessrender
{
struct Setting
{
    const params::Info* info;
    float value; // in the parameter's own range; a choice's index
};

// Parses "ID=VALUE": a value in the parameter's own range, or a choice by its text or
// index. A usage error names the valid IDs, the choices or the range.
Setting parseSetting (const juce::String& argument);

void apply (ModulationProcessor& processor, const Setting& setting);

// Prints one line per parameter: ID, name, range or choices, and default.
void listParameters();

// Prints the factory presets' names, one per line.
void listPresets();

// Applies a preset, then the settings. The preset argument names a factory preset
// (compared without regard to letter case) or else a file holding a saved state block,
// or a VST3 preset of the plug-in (its factory presets included); an empty one applies
// none. A run error when no factory preset has the name and the file cannot be read or
// is neither; it says what the file is and what to pass instead.
void applySettings (ModulationProcessor& processor, const juce::String& preset, const std::vector<Setting>& settings);

// The processor's state block, as a host would store it.
juce::MemoryBlock stateOf (ModulationProcessor& processor);

// A command-line path: absolute, or relative to the working folder.
juce::File fileArgument (const juce::String& path);
} // namespace tessrender
