#pragma once

// The VST3 preset files (.vstpreset) of the plug-in: written for the factory presets,
// read by tess-render.
//
// A .vstpreset file is a header ("VST3", the format version 1, the plug-in component's
// class ID as 32 hexadecimal digits, and the offset of the chunk list), then the chunks,
// then the chunk list: "List", the number of entries, and each entry's ID, offset and size.
// Integers are little-endian. The "Comp" chunk holds the component state that the VST3
// wrapper hands to the processor: the processor's own state block, which a host's file
// may follow with data of the wrapper's own. The wrapper's edit controller keeps no state,
// so "Cont" is empty.

#include <juce_core/juce_core.h>

namespace vst3preset
{
// The plug-in component's class ID as preset files spell it.
juce::String classId();

// A preset file around a component state.
juce::MemoryBlock write (const juce::MemoryBlock& componentState);

// What a file holds, read without trusting any offset or size in it.
struct Contents
{
    bool isPreset = false; // it starts with "VST3"
    juce::String damage;   // why it cannot be read, when it is a preset that cannot be
    juce::String classId;  // as written, when it can
    juce::MemoryBlock componentState;
};

Contents read (const void* data, size_t size);
} // namespace vst3preset
