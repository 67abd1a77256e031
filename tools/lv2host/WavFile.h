/*
 * Converts between little-endian WAV bytes and one float vector per channel, holding the whole
 * file in memory both ways. The reader first walks the chunks, noting the format fields and where
 * the samples lie, and decodes only after the walk, so the two chunks may come in either order.
 * The writer builds header and interleaved samples in one buffer before it opens the target. Both
 * return false with a message in the error argument when they fail.
 */
#pragma once

// Minimal WAV reading (PCM 16, 24, 32 bit and 32-bit float) and writing (32-bit float),
// enough for the LV2 host; the plug-in's own tools read audio through JUCE instead.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace wav
{
struct Audio
{
    double sampleRate = 0.0;
    // Indexed by channel, then frame. The writer takes the frame count from channel 0, so no other
    // channel may be shorter.
    std::vector<std::vector<float>> channels;
};

// The top byte is widened to unsigned before the shift, because 0x80 or more shifted by 24 does
// not fit a signed int.
inline uint32_t le32 (const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t> (p[3]) << 24); }
inline uint16_t le16 (const unsigned char* p) { return static_cast<uint16_t> (p[0] | (p[1] << 8)); }

// On failure the channels are left as they were, but the sample rate may already have been
// overwritten.
inline bool read (const std::string& path, Audio& audio, std::string& error)
{
    FILE* file = std::fopen (path.c_str(), "rb");
    if (file == nullptr)
    {
        error = "cannot open " + path;
        return false;
    }
    std::vector<unsigned char> bytes;
    unsigned char buffer[65536];
    size_t got;
    while ((got = std::fread (buffer, 1, sizeof (buffer), file)) > 0)
        bytes.insert (bytes.end(), buffer, buffer + got);
    std::fclose (file);

    if (bytes.size() < 12 || std::memcmp (bytes.data(), "RIFF", 4) != 0 || std::memcmp (bytes.data() + 8, "WAVE", 4) != 0)
    {
        error = path + " is not a WAV file";
        return false;
    }
    int format = 0, channels = 0, bits = 0;
    const unsigned char* data = nullptr;
    size_t dataSize = 0;
    for (size_t pos = 12; pos + 8 <= bytes.size();)
    {
        const uint32_t size = le32 (bytes.data() + pos + 4);
        const unsigned char* body = bytes.data() + pos + 8;
        const size_t available = bytes.size() - pos - 8;
        if (std::memcmp (bytes.data() + pos, "fmt ", 4) == 0 && size >= 16 && available >= 16)
        {
            format = le16 (body);
            channels = le16 (body + 2);
            audio.sampleRate = le32 (body + 4);
            bits = le16 (body + 14);
            if (format == 0xfffe && size >= 26 && available >= 26)
                format = le16 (body + 24); // the sub-format of an extensible header
        }
        else if (std::memcmp (bytes.data() + pos, "data", 4) == 0)
        {
            data = body;
            // A data chunk that claims more bytes than the file holds is cut to what is there.
            dataSize = std::min<size_t> (size, available);
        }
        // Chunks are padded to even length, and the size field leaves the pad byte out: a size of
        // 5 advances 14 bytes.
        pos += 8 + size + (size & 1);
    }
    const bool pcm = format == 1 && (bits == 16 || bits == 24 || bits == 32);
    const bool floating = format == 3 && bits == 32;
    if (data == nullptr || channels <= 0 || audio.sampleRate <= 0 || ! (pcm || floating))
    {
        error = path + " has an unsupported WAV format";
        return false;
    }
    const size_t width = static_cast<size_t> (bits / 8);
    // The division drops an incomplete last frame: 10 bytes of 16-bit stereo give 2 frames.
    const size_t frames = dataSize / (width * static_cast<size_t> (channels));
    audio.channels.assign (static_cast<size_t> (channels), std::vector<float> (frames));
    for (size_t i = 0; i < frames; ++i)
        for (size_t c = 0; c < static_cast<size_t> (channels); ++c)
        {
            const unsigned char* s = data + (i * static_cast<size_t> (channels) + c) * width;
            // For 24 bits, the load starts one byte early so that the sample fills the upper three
            // bytes and its sign bit lands in bit 31; the mask clears the borrowed byte. Even the
            // first sample has a byte before it, from the chunk header. Bytes 00 00 40 become
            // 0x40000000, which scales to 0.5.
            float value;
            if (floating)
                std::memcpy (&value, s, 4);
            else if (bits == 16)
                value = static_cast<int16_t> (le16 (s)) / 32768.0f;
            else if (bits == 24)
                value = static_cast<float> (static_cast<int32_t> (le32 (s - 1) & 0xffffff00u)) / 2147483648.0f;
            else
                value = static_cast<float> (static_cast<int32_t> (le32 (s))) / 2147483648.0f;
            audio.channels[c][i] = value;
        }
    return true;
}

inline bool writeFloat (const std::string& path, const Audio& audio, std::string& error)
{
    const auto channels = static_cast<uint32_t> (audio.channels.size());
    const auto frames = static_cast<uint32_t> (channels ? audio.channels[0].size() : 0);
    const uint32_t dataSize = frames * channels * 4;
    const auto rate = static_cast<uint32_t> (audio.sampleRate);
    std::vector<unsigned char> bytes;
    auto put32 = [&] (uint32_t v) { for (int i = 0; i < 4; ++i) bytes.push_back (static_cast<unsigned char> (v >> (8 * i))); };
    auto put16 = [&] (uint16_t v) { bytes.push_back (static_cast<unsigned char> (v)); bytes.push_back (static_cast<unsigned char> (v >> 8)); };
    auto tag = [&] (const char* t) { bytes.insert (bytes.end(), t, t + 4); };
    tag ("RIFF");
    // The RIFF size excludes its own 8-byte header: 4 for the form type, 24 for the format chunk
    // and 8 for the data header make 36.
    put32 (36 + dataSize);
    tag ("WAVE");
    tag ("fmt ");
    put32 (16);
    put16 (3);
    put16 (static_cast<uint16_t> (channels));
    put32 (rate);
    put32 (rate * channels * 4);
    put16 (static_cast<uint16_t> (channels * 4));
    put16 (32);
    tag ("data");
    put32 (dataSize);
    for (uint32_t i = 0; i < frames; ++i)
        for (uint32_t c = 0; c < channels; ++c)
        {
            unsigned char s[4];
            std::memcpy (s, &audio.channels[c][i], 4);
            bytes.insert (bytes.end(), s, s + 4);
        }
    FILE* file = std::fopen (path.c_str(), "wb");
    if (file == nullptr || std::fwrite (bytes.data(), 1, bytes.size(), file) != bytes.size())
    {
        if (file != nullptr)
            std::fclose (file);
        error = "cannot write " + path;
        return false;
    }
    // Closing flushes buffered bytes, so a write error may show up only here; the comma expression
    // sets the message and yields false.
    return std::fclose (file) == 0 || (error = "cannot write " + path, false);
}
} // namespace wav
