#include "InputAudio.h"

#include "XmlText.h"

#include <cstring>
#include <optional>

namespace tessrender
{
namespace
{
// The longest input rendered: about twelve hours at 48 kHz. It keeps every frame count
// well inside the integer types of the readers and the writer, and bounds the time a
// header that claims a huge length can cost.
constexpr juce::int64 kLongestInput = juce::int64 (1) << 31;

// The most frames a byte of a compressed (FLAC) file can stand for: a FLAC frame of
// 65535 identical samples takes no fewer than eight bytes.
constexpr juce::int64 kMostFramesPerCompressedByte = 65536 / 8;

// The engine runs at sample rates up to this; above it, it would fall back to its default.
constexpr double kHighestSampleRate = 10.0e6;

constexpr int kMostChunks = 4096;

enum class Container
{
    riff, // WAV, its chunk lengths little-endian
    form, // AIFF and AIFF-C, big-endian
    other // FLAC: JUCE's reader checks its frames itself
};

// A chunk's four-character name for a message, unprintable bytes as '?'.
juce::String chunkName (const char* id)
{
    juce::String name;
    for (int i = 0; i < 4; ++i)
        name += id[i] >= ' ' && id[i] < 0x7f ? id[i] : '?';
    return name;
}

juce::String tooManyChannels (int channels)
{
    return "it has " + juce::String (channels) + " channels; only mono and stereo are supported";
}

// JUCE's AIFF reader reads as many markers (MARK) or comments (COMT) as the chunk's
// count says, up to 65535, wherever the chunk ends: a tiny chunk with a large count would
// cost seconds and a map of hundreds of thousands of entries, and a file of such chunks
// far more. The entries must end within their chunk. The stream is at the chunk's body.
bool countedEntriesFit (juce::InputStream& in, const char* chunk, juce::int64 chunkEnd)
{
    const bool markers = std::memcmp (chunk, "MARK", 4) == 0;
    juce::uint8 count[2];
    if (in.read (count, 2) != 2)
        return false;
    for (int i = juce::ByteOrder::bigEndianShort (count); i > 0 && in.getPosition() <= chunkEnd; --i)
    {
        // A marker: its ID, its position and a Pascal string, which its count byte pads
        // to an even length. A comment: time stamp, marker ID, and a counted text padded
        // to an even length.
        juce::uint8 entry[8];
        const int fixed = markers ? 7 : 8;
        if (in.read (entry, fixed) != fixed)
            return false;
        const int text = markers ? entry[6] : juce::ByteOrder::bigEndianShort (entry + 6);
        in.skipNextBytes (markers ? text + (text % 2 == 0 ? 1 : 0) : text + text % 2);
    }
    return in.getPosition() <= chunkEnd;
}

// Real metadata is a few levels deep; the limit only keeps the XML reader's recursion short.
constexpr int kDeepestXml = 64;

// The stream is at the chunk's body, which fits in the file.
bool xmlChunkIsSafe (juce::InputStream& in, juce::int64 length)
{
    juce::MemoryBlock text;
    if (in.readIntoMemoryBlock (text, static_cast<ssize_t> (length)) != static_cast<size_t> (length))
        return false;
    return isSafeXmlText (static_cast<const char*> (text.getData()), text.getSize(), kDeepestXml);
}

// The chunks of a WAV or AIFF file, walked before JUCE's readers see them. Those readers
// take each chunk's length as given: a length beyond the end of the file makes them read
// past it (a truncated file plays on in silence) or allocate what the length claims, and
// their metadata readers loop until they reach a chunk's end. So every chunk, and the
// file's own header, must fit inside the file. Returns why the file is refused, or nothing.
juce::String checkChunks (juce::InputStream& in, Container& container)
{
    const juce::int64 size = in.getTotalLength();
    char header[12] {};
    if (size < 12 || in.read (header, 12) != 12)
    {
        container = Container::other;
        return {};
    }

    const bool rf64 = std::memcmp (header, "RF64", 4) == 0;
    if (std::memcmp (header, "RIFF", 4) == 0 || rf64)
        container = Container::riff;
    else if (std::memcmp (header, "FORM", 4) == 0)
        container = Container::form;
    else
    {
        container = Container::other;
        return {};
    }

    const bool bigEndian = container == Container::form;
    auto readLength = [bigEndian] (const char* bytes) -> juce::int64
    {
        const auto* b = reinterpret_cast<const juce::uint8*> (bytes);
        return bigEndian ? juce::ByteOrder::bigEndianInt (b) : juce::ByteOrder::littleEndianInt (b);
    };

    // RF64 keeps the real lengths in its "ds64" chunk, which comes first; its header and
    // "data" chunk carry 0xffffffff instead.
    // (One byte more is the pad after a last chunk of odd length, which some writers
    // count and leave out.)
    const juce::int64 fileLength = readLength (header + 4);
    if (! rf64 && fileLength > size - 8 + 1)
        return "the file is truncated or damaged (its header claims " + juce::String (fileLength + 8)
               + " bytes, the file has " + juce::String (size) + ")";

    std::optional<juce::int64> rf64DataLength;
    int chunks = 0;
    for (juce::int64 position = 12; position + 8 <= size;)
    {
        // Real files have a handful; a file of tiny chunks would only cost time.
        if (++chunks > kMostChunks)
            return "the file is damaged (more than " + juce::String (kMostChunks) + " chunks)";
        char chunk[8];
        if (! in.setPosition (position) || in.read (chunk, 8) != 8)
            return "cannot read the file";
        juce::int64 length = readLength (chunk + 4);
        if (rf64 && std::memcmp (chunk, "ds64", 4) == 0 && length >= 16)
        {
            char lengths[16];
            if (in.read (lengths, 16) != 16)
                return "cannot read the file";
            rf64DataLength = static_cast<juce::int64> (juce::ByteOrder::littleEndianInt64 (lengths + 8));
        }
        else if (rf64 && std::memcmp (chunk, "data", 4) == 0 && rf64DataLength)
            length = *rf64DataLength;
        else if (container == Container::riff && std::memcmp (chunk, "fmt ", 4) == 0)
        {
            // JUCE's reader derives the frame size from the byte rate when a format claims
            // more than 64 bits per sample, dividing by the sample rate as a signed int,
            // which can overflow. No format we read has such samples.
            char format[16];
            if (length < 16 || in.read (format, 16) != 16)
                return "the file is damaged (its 'fmt ' chunk is too short)";
            const auto bits = juce::ByteOrder::littleEndianShort (format + 14);
            if (bits == 0 || bits > 64)
                return "its samples of " + juce::String (bits) + " bits are not supported";
            // Refused here rather than after opening: for an extensible format, JUCE's
            // reader first builds a speaker layout of the channels, with undefined
            // behaviour past 128 of them.
            if (const auto channels = juce::ByteOrder::littleEndianShort (format + 2); channels > 2)
                return tooManyChannels (channels);
        }

        const juce::int64 left = size - position - 8;
        if (length < 0 || length > left)
            return "the file is truncated or damaged (its '" + chunkName (chunk) + "' chunk claims " + juce::String (length)
                   + " bytes, " + juce::String (left) + " are left)";
        // JUCE's reader of Apple Loops tags ("cate") reads past the end of the chunk's text,
        // and builds strings from its bytes unchecked: such files are not read at all.
        if (container == Container::form && std::memcmp (chunk, "cate", 4) == 0)
            return "its Apple Loops tags ('cate' chunk) are not supported";
        if (container == Container::form && (std::memcmp (chunk, "MARK", 4) == 0 || std::memcmp (chunk, "COMT", 4) == 0)
            && ! countedEntriesFit (in, chunk, position + 8 + length))
            return "the file is damaged (its '" + chunkName (chunk) + "' chunk counts more entries than it holds)";
        // JUCE's WAV reader hands the text of these chunks to its XML reader, which must
        // not see malformed UTF-8, deep nesting or a misplaced "<?" (see XmlText.h).
        if (container == Container::riff && (std::memcmp (chunk, "axml", 4) == 0 || std::memcmp (chunk, "iXML", 4) == 0)
            && ! xmlChunkIsSafe (in, length))
            return "the file is damaged (its '" + chunkName (chunk) + "' chunk is not well-formed UTF-8 XML)";
        position += 8 + length + (length & 1); // chunks start on even offsets
    }
    return {};
}

InputAudio check (std::unique_ptr<juce::AudioFormatReader> reader, juce::int64 fileSize, Container container,
                  const juce::String& name, const juce::AudioFormatManager& formats)
{
    const auto refuse = [&name] (const juce::String& why) { return InputAudio { nullptr, "cannot read " + name + ": " + why }; };

    if (reader == nullptr)
        return refuse ("not an audio file in a supported format (" + formats.getWildcardForAllFormats() + ")");
    if (reader->numChannels < 1 || reader->numChannels > 2)
        return refuse (tooManyChannels (static_cast<int> (reader->numChannels)));
    if (! (reader->sampleRate > 0.0) || ! std::isfinite (reader->sampleRate))
        return { nullptr, "the input has no sample rate" };
    if (reader->sampleRate > kHighestSampleRate)
        return refuse ("its sample rate of " + juce::String (reader->sampleRate) + " Hz is above the highest supported ("
                       + juce::String (kHighestSampleRate) + " Hz)");
    // JUCE's WAV and AIFF readers convert samples of these sizes only; a frame of other
    // sizes could even be zero bytes, which their reading loops divide by.
    const auto bits = reader->bitsPerSample;
    if (container != Container::other ? bits != 8 && bits != 16 && bits != 24 && bits != 32 : bits < 1 || bits > 32)
        return refuse ("its samples of " + juce::String (bits) + " bits are not supported");

    // The frames a header claims must fit in the file: uncompressed, each frame takes its
    // full size in bytes.
    const auto frames = reader->lengthInSamples;
    const juce::int64 bytesPerFrame = std::max<juce::int64> (1, static_cast<juce::int64> (reader->numChannels * reader->bitsPerSample / 8));
    const juce::int64 mostFrames = container == Container::other ? fileSize * kMostFramesPerCompressedByte
                                                                 : fileSize / bytesPerFrame;
    if (frames < 0 || frames > mostFrames)
        return refuse ("the file is damaged (it claims " + juce::String (frames) + " frames, more than its "
                       + juce::String (fileSize) + " bytes can hold)");
    if (frames > kLongestInput)
        return refuse ("it is longer than tess-render takes (" + juce::String (frames) + " frames; at most "
                       + juce::String (kLongestInput) + ")");

    return { std::move (reader), {} };
}

InputAudio open (std::unique_ptr<juce::InputStream> stream, const juce::String& name)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    const auto size = stream->getTotalLength();
    Container container = Container::other;
    if (const auto damaged = checkChunks (*stream, container); damaged.isNotEmpty())
        return { nullptr, "cannot read " + name + ": " + damaged };
    if (! stream->setPosition (0))
        return { nullptr, "cannot read " + name };

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::move (stream)));
    return check (std::move (reader), size, container, name, formats);
}
} // namespace

InputAudio readInputAudio (const juce::File& file)
{
    if (! file.existsAsFile())
        return { nullptr, "cannot read " + file.getFullPathName() + ": no such file" };
    auto stream = std::make_unique<juce::FileInputStream> (file);
    if (stream->failedToOpen())
        return { nullptr, "cannot read " + file.getFullPathName() + ": " + stream->getStatus().getErrorMessage() };
    return open (std::move (stream), file.getFullPathName());
}

InputAudio readInputAudio (const void* data, size_t size, const juce::String& name)
{
    return open (std::make_unique<juce::MemoryInputStream> (data, size, true), name);
}

bool readFrames (juce::AudioFormatReader& reader, juce::AudioBuffer<float>& buffer, juce::int64 start, int count)
{
    buffer.setSize (2, count, false, false, true);
    buffer.clear();
    return reader.read (&buffer, 0, count, start, true, reader.numChannels == 2);
}
} // namespace tessrender
