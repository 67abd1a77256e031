// Writes the factory presets as VST3 preset files, one per preset, named after it:
//
//   tess-make-vst3-presets OUT_DIR
//
// A .vstpreset file is a header ("VST3", the format version 1, the plug-in component's
// class ID as 32 hexadecimal digits, and the offset of the chunk list), then the chunks,
// then the chunk list: "List", the number of entries, and each entry's ID, offset and size.
// Integers are little-endian. The "Comp" chunk holds the component state that the VST3
// wrapper hands to the processor, which is the processor's own state block; the wrapper's
// edit controller keeps no state of its own, so "Cont" is empty.

#include "Processor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <cstdio>

namespace
{
// The component's class ID as preset files spell it. JUCE derives it from the plug-in's
// manufacturer and plug-in codes; its bytes are in text order on every system but Windows,
// which this tool is not built for.
juce::String classId()
{
    const auto id = juce::VST3ClientExtensions::convertJucePluginId (JucePlugin_ManufacturerCode, JucePlugin_PluginCode,
                                                                     juce::VST3ClientExtensions::InterfaceType::component);
    juce::String text;
    for (const auto byte : id)
        text << juce::String::toHexString (static_cast<int> (byte)).paddedLeft ('0', 2).toUpperCase();
    return text;
}

// The state block of a preset: what the processor saves after the preset is applied, less
// `bypass`, which a preset leaves as it is (a block restores only what it holds).
juce::MemoryBlock stateOf (const presets::Preset& preset)
{
    ModulationProcessor processor;
    processor.applyPreset (preset);
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    const auto read = ModulationProcessor::parseState (saved.getData(), static_cast<int> (saved.getSize()));
    jassert (read.has_value());
    const auto text = [] (const std::string& s) { return juce::String::fromUTF8 (s.data(), static_cast<int> (s.size())); };
    juce::XmlElement xml (text (read->root.tag));
    for (const auto& element : read->children)
    {
        if (const auto* id = element.find ("id"); id != nullptr && *id == params::kTable[params::bypass].id)
            continue;
        auto* child = xml.createNewChildElement (text (element.tag));
        for (const auto& [name, value] : element.attributes)
            child->setAttribute (text (name), text (value));
    }

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    return block;
}

juce::MemoryBlock presetFile (const juce::MemoryBlock& componentState)
{
    constexpr juce::int64 headerSize = 4 + 4 + 32 + 8;
    const auto id = classId();
    jassert (id.length() == 32);

    juce::MemoryOutputStream out;
    out.write ("VST3", 4);
    out.writeInt (1);
    out.write (id.toRawUTF8(), 32);
    const auto listOffset = headerSize + static_cast<juce::int64> (componentState.getSize());
    out.writeInt64 (listOffset);
    out.write (componentState.getData(), componentState.getSize());

    struct Entry
    {
        const char* id;
        juce::int64 offset, size;
    };
    const Entry entries[] { { "Comp", headerSize, static_cast<juce::int64> (componentState.getSize()) },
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
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: tess-make-vst3-presets OUT_DIR\n");
        return 2;
    }
    const juce::ScopedJuceInitialiser_GUI juce;

    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    if (! folder.createDirectory())
    {
        std::fprintf (stderr, "tess-make-vst3-presets: cannot create %s\n", argv[1]);
        return 1;
    }
    // Files of presets that have since been renamed or removed must not be shipped.
    for (const auto& stale : folder.findChildFiles (juce::File::findFiles, false, "*.vstpreset"))
        stale.deleteFile();

    for (const auto& preset : presets::kFactory)
    {
        const auto file = folder.getChildFile (toJuceString (preset.name) + ".vstpreset");
        const auto data = presetFile (stateOf (preset));
        if (! file.replaceWithData (data.getData(), data.getSize()))
        {
            std::fprintf (stderr, "tess-make-vst3-presets: cannot write %s\n", file.getFullPathName().toRawUTF8());
            return 1;
        }
    }
    return 0;
}
