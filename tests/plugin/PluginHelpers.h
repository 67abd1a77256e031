/*
 * Sets parameters in real units, captures all values or the saved state of a processor, and builds
 * state blocks by hand, so that tests can compare states and feed in malformed ones.
 */
#pragma once

#include "Processor.h"

#include <array>
#include <cstring>
#include <string>

inline void setParameter (ModulationProcessor& processor, const char* id, float value)
{
    // The id has to name an existing parameter, as the pointer is used unchecked. The value is in
    // real units, such as 80 for depth, and listeners are notified as for a change by the host.
    auto* parameter = processor.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

inline std::array<float, params::count> snapshot (const ModulationProcessor& processor)
{
    std::array<float, params::count> values {};
    for (int i = 0; i < params::count; ++i)
        values[static_cast<size_t> (i)] = processor.rawValue (static_cast<params::Index> (i));
    return values;
}

inline juce::MemoryBlock stateOf (ModulationProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// A state block in the plug-in's format around arbitrary text.
inline juce::MemoryBlock blockWithText (const std::string& text, int lengthField = -1)
{
    juce::MemoryBlock block;
    const unsigned magic = 0x21324356u;
    // A length of zero or more replaces the true size, so a test can make the header disagree with
    // the text. Both fields are written low byte first on any machine: a 300-byte text gives 0x2c,
    // 0x01, 0, 0.
    const unsigned length = lengthField >= 0 ? static_cast<unsigned> (lengthField) : static_cast<unsigned> (text.size());
    const unsigned char header[8] { static_cast<unsigned char> (magic), static_cast<unsigned char> (magic >> 8),
                                    static_cast<unsigned char> (magic >> 16), static_cast<unsigned char> (magic >> 24),
                                    static_cast<unsigned char> (length), static_cast<unsigned char> (length >> 8),
                                    static_cast<unsigned char> (length >> 16), static_cast<unsigned char> (length >> 24) };
    block.append (header, sizeof (header));
    block.append (text.data(), text.size());
    // The closing zero is not counted in the length.
    const char zero = 0;
    block.append (&zero, 1);
    return block;
}
