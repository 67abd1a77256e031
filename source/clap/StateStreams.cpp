#include "StateStreams.h"

#include <algorithm>
#include <array>

namespace tessclap
{
namespace
{
constexpr size_t kHeadSize = 8;

// The size the block declares in its head: the head, N bytes of text and a zero byte.
// The length is read as the block parser reads it, signed; a block that declares none
// ends with its head, and the parser refuses it.
size_t declaredSize (const juce::MemoryBlock& head)
{
    const auto* bytes = static_cast<const unsigned char*> (head.getData());
    const auto length = static_cast<juce::int32> (juce::ByteOrder::littleEndianInt (bytes + 4));
    if (length <= 0)
        return kHeadSize;
    return std::min (kHeadSize + static_cast<size_t> (length) + 1, kLargestStateBlock);
}
} // namespace

bool readStateBlock (const clap_istream_t& stream, juce::MemoryBlock& block)
{
    block.reset();
    std::array<char, 4096> chunk;
    size_t wanted = kHeadSize;
    bool headRead = false;
    while (block.getSize() < wanted)
    {
        const auto ask = std::min (chunk.size(), wanted - block.getSize());
        const auto got = stream.read (&stream, chunk.data(), ask);
        if (got < 0 || static_cast<uint64_t> (got) > ask)
            return false;
        if (got == 0)
            break; // the end of the stream
        block.append (chunk.data(), static_cast<size_t> (got));

        if (! headRead && block.getSize() == kHeadSize)
        {
            headRead = true;
            wanted = declaredSize (block);
        }
    }
    return true;
}

bool writeStateBlock (const clap_ostream_t& stream, const juce::MemoryBlock& block)
{
    const auto* next = static_cast<const char*> (block.getData());
    auto left = block.getSize();
    while (left > 0)
    {
        const auto written = stream.write (&stream, next, left);
        if (written <= 0 || static_cast<uint64_t> (written) > left)
            return false;
        next += written;
        left -= static_cast<size_t> (written);
    }
    return true;
}
} // namespace tessclap
