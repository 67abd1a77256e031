#pragma once

// Files written whole or not at all: the data goes to a hidden sibling of the target,
// which is flushed to the disk and renamed into place only when it is complete, so a
// failed run never leaves a partial or corrupt file behind. Every failure is a run error
// that names its cause as the system gives it: "permission denied", "no space left on
// device", "read-only file system", or the target's folder missing or the target being a
// folder.

#include <juce_core/juce_core.h>

#include <memory>

namespace tessrender
{
class AtomicFile
{
public:
    // Checks the target (see requireWritable) and creates the temporary file.
    explicit AtomicFile (const juce::File& target);
    ~AtomicFile();

    // A stream on the temporary file, for a writer to own. Its failures are kept here and
    // reported by failed() and commit(), also once the stream is gone.
    std::unique_ptr<juce::OutputStream> createStream();

    // Reads or overwrites bytes of what has been written so far; only after the stream
    // is gone. A run error when that fails.
    void readBack (juce::int64 offset, void* data, size_t size);
    void overwrite (juce::int64 offset, const void* data, size_t size);

    // The run error for a failed write: its cause when the system gave one.
    [[noreturn]] void failed();

    // Puts the complete file in place of the target; a run error when that or any write
    // before it failed.
    void commit();

    struct State;

private:
    juce::File destination, temporary;
    std::shared_ptr<State> state;
    bool committed = false;

    JUCE_DECLARE_NON_COPYABLE (AtomicFile)
};

// A run error unless target can be written as a file: its folder must exist, and it must
// not be a folder itself (which is left alone).
void requireWritable (const juce::File& target);

// Writes data to target through an AtomicFile; a run error when that fails.
void writeBytes (const juce::File& target, const juce::MemoryBlock& data);
} // namespace tessrender
