/*
 * Builds and parses .vstpreset data in memory; opening and saving files is left to the callers.
 * The writer puts the component state straight after the fixed header and the chunk list last, so
 * the offsets follow from the state's size alone. The reader goes the other way, from header to
 * list to the "Comp" entry, and checks each offset and size against the data's length before using
 * it.
 */
#include "Vst3PresetFile.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace vst3preset
{
namespace
{
// The fields in file order: 48 bytes of header, and 20 bytes for each entry of the chunk list.
constexpr size_t kHeaderSize = 4 + 4 + 32 + 8;
constexpr size_t kEntrySize = 4 + 8 + 8;
} // namespace

juce::String classId()
{
    // JUCE derives it from the plug-in's manufacturer and plug-in codes; its bytes are in
    // text order on every system but Windows, which these tools are not built for.
    const auto id = juce::VST3ClientExtensions::convertJucePluginId (JucePlugin_ManufacturerCode, JucePlugin_PluginCode,
                                                                     juce::VST3ClientExtensions::InterfaceType::component);
    // Each byte must give two digits, so 0x0A becomes "0A" and not "A"; the header has room for
    // exactly 32 characters.
    juce::String text;
    for (const auto byte : id)
        text << juce::String::toHexString (static_cast<int> (byte)).paddedLeft ('0', 2).toUpperCase();
    return text;
}

juce::MemoryBlock write (const juce::MemoryBlock& componentState)
{
    const auto id = classId();
    jassert (id.length() == 32);

    juce::MemoryOutputStream out;
    out.write ("VST3", 4);
    out.writeInt (1);
    out.write (id.toRawUTF8(), 32);
    // With a state of 100 bytes the list starts at 48 + 100 = 148, and the file ends at 148 + 8 +
    // 2 * 20 = 196.
    const auto listOffset = static_cast<juce::int64> (kHeaderSize + componentState.getSize());
    out.writeInt64 (listOffset);
    out.write (componentState.getData(), componentState.getSize());

    struct Entry
    {
        const char* id;
        juce::int64 offset, size;
    };
    const Entry entries[] { { "Comp", static_cast<juce::int64> (kHeaderSize), static_cast<juce::int64> (componentState.getSize()) },
                            { "Cont", listOffset, 0 } };
    out.write ("List", 4);
    out.writeInt (static_cast<int> (std::size (entries)));
    for (const auto& entry : entries)
    {
        out.write (entry.id, 4);
        out.writeInt64 (entry.offset);
        out.writeInt64 (entry.size);
    }
    return out.getMemoryBlock();
}

Contents read (const void* data, size_t size)
{
    Contents contents;
    const auto* bytes = static_cast<const char*> (data);
    if (size < 4 || std::memcmp (bytes, "VST3", 4) != 0)
        return contents;
    contents.isPreset = true;

    // Returns a copy with isPreset set and the reason filled in, while the class ID and state stay
    // empty.
    const auto damaged = [&contents] (const juce::String& why)
    {
        contents.damage = why;
        return contents;
    };
    const auto* u = reinterpret_cast<const juce::uint8*> (bytes);
    if (size < kHeaderSize)
        return damaged ("its header is cut short");
    for (size_t i = 8; i < 40; ++i)
        if (juce::CharacterFunctions::getHexDigitValue (static_cast<juce::juce_wchar> (static_cast<unsigned char> (bytes[i]))) < 0)
            return damaged ("its class ID is not 32 hexadecimal digits");
    // As an unsigned number a negative offset becomes huge, so the bounds check below refuses it
    // too.
    const auto listOffset = static_cast<juce::uint64> (juce::ByteOrder::littleEndianInt64 (u + 40));
    if (listOffset > size || size - listOffset < 8 || std::memcmp (bytes + listOffset, "List", 4) != 0)
        return damaged ("it has no chunk list where its header says");
    const auto count = juce::ByteOrder::littleEndianInt (u + listOffset + 4);
    // Dividing the space that is left, rather than multiplying count, cannot overflow.
    if (count > (size - listOffset - 8) / kEntrySize)
        return damaged ("its chunk list is cut short");

    for (juce::uint32 i = 0; i < count; ++i)
    {
        const auto* entry = u + listOffset + 8 + i * kEntrySize;
        if (std::memcmp (entry, "Comp", 4) != 0)
            continue;
        const auto offset = static_cast<juce::uint64> (juce::ByteOrder::littleEndianInt64 (entry + 4));
        const auto length = static_cast<juce::uint64> (juce::ByteOrder::littleEndianInt64 (entry + 12));
        // Testing offset first keeps the subtraction from wrapping around.
        if (offset > size || length > size - offset)
            return damaged ("its component state lies outside the file");
        contents.classId = juce::String (bytes + 8, 32);
        if (length > 0)
            contents.componentState.replaceAll (bytes + offset, static_cast<size_t> (length));
        // The first "Comp" entry wins; later entries are not looked at.
        return contents;
    }
    return damaged ("it holds no component state");
}
} // namespace vst3preset
