// Writes the factory presets as VST3 preset files (see Vst3PresetFile.h), one per
// preset, named after it:
//
//   tess-make-vst3-presets OUT_DIR

#include "Processor.h"
#include "Vst3PresetFile.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <cstdio>

namespace
{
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
        const auto data = vst3preset::write (stateOf (preset));
        if (! file.replaceWithData (data.getData(), data.getSize()))
        {
            std::fprintf (stderr, "tess-make-vst3-presets: cannot write %s\n", file.getFullPathName().toRawUTF8());
            return 1;
        }
    }
    return 0;
}
