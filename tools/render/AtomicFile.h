#pragma once

// Files written whole or not at all: the data goes to a hidden sibling of the target,
// which is renamed into place only when it is complete, so a failed run never leaves a
// partial or corrupt file behind.

#include <juce_core/juce_core.h>

namespace tessrender
{
class AtomicFile
{
public:
    explicit AtomicFile (const juce::File& target);
    ~AtomicFile();

    // The temporary file to write to.
    const juce::File& file() const { return temporary; }

    // Puts the temporary file in place of the target; a run error when that fails.
    void commit();

private:
    juce::File destination, temporary;

    JUCE_DECLARE_NON_COPYABLE (AtomicFile)
};

// A run error unless target's folder exists.
void requireFolderOf (const juce::File& target);

// Writes data to target through an AtomicFile; a run error when that fails.
void writeBytes (const juce::File& target, const juce::MemoryBlock& data);
} // namespace tessrender
