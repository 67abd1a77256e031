#pragma once

// The plug-in's state block through CLAP's byte streams. Hosts hand a stream over in
// pieces of any size, a few bytes per call included, so both directions loop until the
// whole block has passed.

#include <clap/stream.h>

#include <juce_core/juce_core.h>

namespace tessclap
{
// No state block of ours comes near this size; a stream that goes on past it is cut off
// there (and then fails to parse).
inline constexpr size_t kLargestStateBlock = 1 << 24;

// Reads one state block: the 8-byte head, then as many bytes as the head declares and
// the zero byte after them, or fewer where the stream ends first (a short block is the
// block parser's business, as in the other formats). Nothing is read past the block.
// Returns false on a read error.
bool readStateBlock (const clap_istream_t& stream, juce::MemoryBlock& block);

// Writes the whole block; false when the stream reports an error or takes nothing.
bool writeStateBlock (const clap_ostream_t& stream, const juce::MemoryBlock& block);
} // namespace tessclap
