#include "InputAudio.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#if JUCE_USE_FLAC
 #include <FLAC/stream_decoder.h>
#endif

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
    other // FLAC: decoded once in full before it is read (see flacDamage)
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

// A stream that shows a reader a file made of pieces: ranges of another stream, and
// bytes of its own.
class PieceStream final : public juce::InputStream
{
public:
    struct Piece
    {
        juce::int64 sourceStart = 0, length = 0;
        std::vector<char> bytes; // when not empty, the piece's own bytes (and its length)
    };

    PieceStream (std::unique_ptr<juce::InputStream> sourceStream, std::vector<Piece> filePieces)
        : source (std::move (sourceStream)), pieces (std::move (filePieces))
    {
        for (const auto& piece : pieces)
        {
            starts.push_back (total);
            total += piece.length;
        }
    }

    juce::int64 getTotalLength() override { return total; }
    bool isExhausted() override { return position >= total; }
    juce::int64 getPosition() override { return position; }

    bool setPosition (juce::int64 newPosition) override
    {
        position = std::clamp<juce::int64> (newPosition, 0, total);
        return true;
    }

    int read (void* destination, int bytes) override
    {
        auto* out = static_cast<char*> (destination);
        int done = 0;
        // The piece that holds the position: the last one starting at or before it.
        auto index = static_cast<size_t> (std::upper_bound (starts.begin(), starts.end(), position) - starts.begin());
        for (; index > 0 && index <= pieces.size() && done < bytes && position < total; ++index)
        {
            const auto& piece = pieces[index - 1];
            const auto offset = position - starts[index - 1];
            if (offset >= piece.length)
                continue; // an empty piece
            const auto count = static_cast<int> (std::min<juce::int64> (bytes - done, piece.length - offset));
            if (! piece.bytes.empty())
                std::memcpy (out + done, piece.bytes.data() + offset, static_cast<size_t> (count));
            else if (! source->setPosition (piece.sourceStart + offset) || source->read (out + done, count) != count)
                break;
            done += count;
            position += count;
        }
        return done;
    }

private:
    std::unique_ptr<juce::InputStream> source;
    std::vector<Piece> pieces;
    std::vector<juce::int64> starts; // where each piece starts in the view
    juce::int64 total = 0, position = 0;
};

// What the walk through the chunks of a WAV or AIFF file found.
struct Chunks
{
    Container container = Container::other;
    juce::String damage; // why the file is refused, when it is
    // The file as JUCE's reader is shown it: its header and the chunks that hold the
    // format and the audio, without any other.
    std::vector<PieceStream::Piece> view;
};

// The chunks of a WAV or AIFF file, walked before JUCE's readers see them.
//
// Those readers take each chunk's length as given: a length beyond the end of the file
// makes them read past it (a truncated file plays on in silence) or allocate what the
// length claims. So every chunk, and the file's own header, must fit inside the file.
//
// They also read every kind of metadata (text, XML, markers, loops, tags) with code that
// trusts its input; tess-render uses none of it. So they are shown a view of the file
// that holds only the header and the chunks of the format and the audio: 'fmt ', 'data'
// and RF64's 'ds64' of a WAV file, 'COMM' and 'SSND' of an AIFF file.
Chunks walkChunks (juce::InputStream& in)
{
    Chunks result;
    const auto refuse = [&result] (const juce::String& why)
    {
        result.damage = why;
        return result;
    };

    const juce::int64 size = in.getTotalLength();
    char header[12] {};
    if (size < 12 || in.read (header, 12) != 12)
        return result;

    const bool rf64 = std::memcmp (header, "RF64", 4) == 0;
    if (std::memcmp (header, "RIFF", 4) == 0 || rf64)
        result.container = Container::riff;
    else if (std::memcmp (header, "FORM", 4) == 0)
        result.container = Container::form;
    else
        return result;

    const bool bigEndian = result.container == Container::form;
    auto readLength = [bigEndian] (const char* bytes) -> juce::int64
    {
        const auto* b = reinterpret_cast<const juce::uint8*> (bytes);
        return bigEndian ? juce::ByteOrder::bigEndianInt (b) : juce::ByteOrder::littleEndianInt (b);
    };
    const auto is = [] (const char* chunk, const char* id) { return std::memcmp (chunk, id, 4) == 0; };

    // RF64 keeps the real lengths in its "ds64" chunk, which comes first; its header and
    // "data" chunk carry 0xffffffff instead.
    // (One byte more is the pad after a last chunk of odd length, which some writers
    // count and leave out.)
    const juce::int64 fileLength = readLength (header + 4);
    if (! rf64 && fileLength > size - 8 + 1)
        return refuse ("the file is truncated or damaged (its header claims " + juce::String (fileLength + 8)
                       + " bytes, the file has " + juce::String (size) + ")");

    result.view.push_back ({ 0, 12, std::vector<char> (header, header + 12) });
    std::optional<size_t> ds64; // the view's piece that holds the RIFF length of an RF64 file
    std::optional<juce::int64> rf64DataLength;
    // AIFF: the frames 'COMM' announces, the bytes of each, and the bytes of audio 'SSND' holds.
    std::optional<juce::int64> announcedFrames, soundBytes;
    juce::int64 frameBytes = 0;

    int chunks = 0;
    for (juce::int64 position = 12; position + 8 <= size;)
    {
        // Real files have a handful; a file of tiny chunks would only cost time.
        if (++chunks > kMostChunks)
            return refuse ("the file is damaged (more than " + juce::String (kMostChunks) + " chunks)");
        char chunk[8];
        if (! in.setPosition (position) || in.read (chunk, 8) != 8)
            return refuse ("cannot read the file");
        juce::int64 length = readLength (chunk + 4);
        char body[16] {};
        const auto bodyRead = in.read (body, static_cast<int> (std::min<juce::int64> (length, 16)));

        if (rf64 && is (chunk, "ds64") && length >= 16 && bodyRead == 16)
            rf64DataLength = static_cast<juce::int64> (juce::ByteOrder::littleEndianInt64 (body + 8));
        else if (rf64 && is (chunk, "data") && rf64DataLength)
            length = *rf64DataLength;
        else if (result.container == Container::riff && is (chunk, "fmt "))
        {
            // JUCE's reader derives the frame size from the byte rate when a format claims
            // more than 64 bits per sample, dividing by the sample rate as a signed int,
            // which can overflow. No format we read has such samples.
            if (length < 16 || bodyRead != 16)
                return refuse ("the file is damaged (its 'fmt ' chunk is too short)");
            const auto bits = juce::ByteOrder::littleEndianShort (body + 14);
            if (bits == 0 || bits > 64)
                return refuse ("its samples of " + juce::String (bits) + " bits are not supported");
            // Refused here rather than after opening: for an extensible format, JUCE's
            // reader first builds a speaker layout of the channels, with undefined
            // behaviour past 128 of them.
            if (const auto channels = juce::ByteOrder::littleEndianShort (body + 2); channels > 2)
                return refuse (tooManyChannels (channels));
        }
        else if (result.container == Container::form && (is (chunk, "COMM") || is (chunk, "SSND")))
        {
            // JUCE's reader reads their fields whatever their length says.
            const bool format = is (chunk, "COMM");
            const auto* b = reinterpret_cast<const juce::uint8*> (body);
            if (length < (format ? 18 : 8) || bodyRead < (format ? 16 : 8))
                return refuse ("the file is damaged (its '" + chunkName (chunk) + "' chunk is too short)");
            if (format)
            {
                announcedFrames = juce::ByteOrder::bigEndianInt (b + 2);
                frameBytes = juce::int64 { juce::ByteOrder::bigEndianShort (b) } * juce::ByteOrder::bigEndianShort (b + 6) / 8;
            }
            else
                soundBytes = length - 8 - juce::int64 { juce::ByteOrder::bigEndianInt (b) };
        }

        const juce::int64 left = size - position - 8;
        if (length < 0 || length > left)
            return refuse ("the file is truncated or damaged (its '" + chunkName (chunk) + "' chunk claims "
                           + juce::String (length) + " bytes, " + juce::String (left) + " are left)");

        const bool kept = result.container == Container::riff ? is (chunk, "fmt ") || is (chunk, "data") || (rf64 && is (chunk, "ds64"))
                                                              : is (chunk, "COMM") || is (chunk, "SSND");
        if (kept)
        {
            if (rf64 && is (chunk, "ds64") && length >= 8)
            {
                // Its first field is the length of the whole file, which the view changes.
                ds64 = result.view.size();
                result.view.push_back ({ 0, 16, std::vector<char> (chunk, chunk + 8) });
                result.view.back().bytes.resize (16);
                result.view.push_back ({ position + 16, length - 8, {} });
            }
            else
                result.view.push_back ({ position, 8 + length, {} });
            if (length % 2 != 0)
                result.view.push_back ({ 0, 1, { 0 } }); // the pad byte, which a last chunk may lack
        }
        position += 8 + length + (length & 1); // chunks start on even offsets
    }

    if (announcedFrames && soundBytes && frameBytes > 0 && *announcedFrames * frameBytes > *soundBytes)
        return refuse ("the file is truncated or damaged (it announces " + juce::String (*announcedFrames)
                       + " frames, its sound data holds " + juce::String (std::max<juce::int64> (0, *soundBytes) / frameBytes) + ")");

    // The lengths of the view in its own header, as RIFF and FORM give them (RF64 in 'ds64').
    juce::int64 viewLength = 0;
    for (const auto& piece : result.view)
        viewLength += piece.length;
    const auto riffLength = static_cast<juce::uint32> (std::min<juce::int64> (viewLength - 8, 0xffffffff));
    auto& headerBytes = result.view.front().bytes;
    if (ds64)
    {
        const auto length = static_cast<juce::uint64> (viewLength - 8);
        for (int k = 0; k < 8; ++k)
            result.view[*ds64].bytes[static_cast<size_t> (8 + k)] = static_cast<char> (length >> (8 * k));
    }
    else
        for (int k = 0; k < 4; ++k)
            headerBytes[static_cast<size_t> (4 + k)] = static_cast<char> (bigEndian ? riffLength >> (8 * (3 - k)) : riffLength >> (8 * k));
    return result;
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

#if JUCE_USE_FLAC
// JUCE's FLAC reader hides every decoding error: a frame it cannot decode, and the end of
// a cut-short file, read as silence, and the length stays what the header announced. So
// the whole stream is decoded once before anything is rendered, by libFLAC with its own
// checks (every frame's checksum, and the MD5 signature of the audio where the header
// has one), and the frames it gives are counted.
struct FlacCheck
{
    juce::InputStream& in;
    juce::int64 frames = 0;
    std::optional<FLAC__StreamDecoderErrorStatus> error;
};

FLAC__StreamDecoderReadStatus readFlac (const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* client)
{
    auto& check = *static_cast<FlacCheck*> (client);
    const int got = check.in.read (buffer, static_cast<int> (std::min<size_t> (*bytes, 1 << 16)));
    *bytes = static_cast<size_t> (std::max (got, 0));
    return got > 0 ? FLAC__STREAM_DECODER_READ_STATUS_CONTINUE : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
}

FLAC__StreamDecoderWriteStatus countFlacFrames (const FLAC__StreamDecoder*, const FLAC__Frame* frame, const FLAC__int32* const[], void* client)
{
    static_cast<FlacCheck*> (client)->frames += frame->header.blocksize;
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void noteFlacError (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus status, void* client)
{
    auto& check = *static_cast<FlacCheck*> (client);
    if (! check.error)
        check.error = status;
}

juce::String describe (FLAC__StreamDecoderErrorStatus error)
{
    switch (error)
    {
        case FLAC__STREAM_DECODER_ERROR_STATUS_LOST_SYNC: return "its frames lose their sync";
        case FLAC__STREAM_DECODER_ERROR_STATUS_BAD_HEADER: return "a frame has a damaged header";
        case FLAC__STREAM_DECODER_ERROR_STATUS_FRAME_CRC_MISMATCH: return "a frame does not match its checksum";
        default: return "a frame cannot be decoded";
    }
}

// Why the FLAC stream cannot be rendered as announced, or nothing.
juce::String flacDamage (juce::InputStream& in, juce::int64 announcedFrames)
{
    FlacCheck check { in, 0, {} };
    std::unique_ptr<FLAC__StreamDecoder, decltype (&FLAC__stream_decoder_delete)> decoder (FLAC__stream_decoder_new(),
                                                                                           &FLAC__stream_decoder_delete);
    if (decoder == nullptr || ! FLAC__stream_decoder_set_md5_checking (decoder.get(), true)
        || FLAC__stream_decoder_init_stream (decoder.get(), readFlac, nullptr, nullptr, nullptr, nullptr, countFlacFrames,
                                             nullptr, noteFlacError, &check)
               != FLAC__STREAM_DECODER_INIT_STATUS_OK)
        return "cannot decode the file";
    const bool decoded = FLAC__stream_decoder_process_until_end_of_stream (decoder.get());
    const bool signatureMatches = FLAC__stream_decoder_finish (decoder.get());

    if (! decoded || check.frames < announcedFrames)
        return "the file is truncated or damaged (it announces " + juce::String (announcedFrames) + " frames, "
               + juce::String (check.frames) + " can be decoded)";
    if (check.error)
        return "the file is damaged (" + describe (*check.error) + ")";
    if (! signatureMatches)
        return "the file is damaged (its audio does not match the MD5 signature in its header)";
    return {};
}
#endif

// Opens an input from the streams that openStream gives (a second one for FLAC's check).
InputAudio open (const std::function<std::unique_ptr<juce::InputStream>()>& openStream, const juce::String& name)
{
    const auto refuse = [&name] (const juce::String& why) { return InputAudio { nullptr, "cannot read " + name + ": " + why }; };
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    auto stream = openStream();
    const auto size = stream->getTotalLength();
    auto chunks = walkChunks (*stream);
    if (chunks.damage.isNotEmpty())
        return refuse (chunks.damage);
    if (chunks.container != Container::other)
        stream = std::make_unique<PieceStream> (std::move (stream), std::move (chunks.view));
    if (! stream->setPosition (0))
        return { nullptr, "cannot read " + name };

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::move (stream)));
    auto input = check (std::move (reader), size, chunks.container, name, formats);
#if JUCE_USE_FLAC
    if (input && input.reader->getFormatName() == juce::FlacAudioFormat().getFormatName())
        if (const auto damage = flacDamage (*openStream(), input.reader->lengthInSamples); damage.isNotEmpty())
            return refuse (damage);
#endif
    return input;
}
} // namespace

InputAudio readInputAudio (const juce::File& file)
{
    if (! file.existsAsFile())
        return { nullptr, "cannot read " + file.getFullPathName() + ": no such file" };
    auto stream = std::make_unique<juce::FileInputStream> (file);
    if (stream->failedToOpen())
        return { nullptr, "cannot read " + file.getFullPathName() + ": " + stream->getStatus().getErrorMessage() };
    return open ([&file, &stream]() -> std::unique_ptr<juce::InputStream>
                 {
                     if (stream != nullptr)
                         return std::move (stream);
                     return std::make_unique<juce::FileInputStream> (file);
                 },
                 file.getFullPathName());
}

InputAudio readInputAudio (const void* data, size_t size, const juce::String& name)
{
    return open ([data, size] { return std::make_unique<juce::MemoryInputStream> (data, size, true); }, name);
}

bool readFrames (juce::AudioFormatReader& reader, juce::AudioBuffer<float>& buffer, juce::int64 start, int count)
{
    buffer.setSize (2, count, false, false, true);
    buffer.clear();
    return reader.read (&buffer, 0, count, start, true, reader.numChannels == 2);
}
} // namespace tessrender
