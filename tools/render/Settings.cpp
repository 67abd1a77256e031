/*
 * Turns command-line text into parameter values and puts them, with an optional preset, into the
 * processor. ID=VALUE arguments are split, looked up in params::kTable and checked against that
 * entry, giving Setting records that point back into the table. applySettings then loads the
 * preset, factory or file, and lays the settings over it. Code after a usageError or runError call
 * relies on that call not returning.
 */
#include "Settings.h"

#include "Failure.h"
#include "Vst3PresetFile.h"

#include <cstdio>
#include <cstring>

namespace tessrender
{
namespace
{
juce::String validIds()
{
    juce::StringArray ids;
    for (const auto& info : params::kTable)
        ids.add (toJuceString (info.id));
    return ids.joinIntoString (", ");
}

const params::Info& findParameter (const juce::String& id)
{
    const int index = params::indexOf (id.toStdString());
    // A negative index means no such ID; if usageError returned, the cast below would turn it into
    // a huge subscript.
    if (index < 0)
        usageError ("unknown parameter '" + id + "' (valid: " + validIds() + ")");
    return params::kTable[static_cast<size_t> (index)];
}

juce::String choicesOf (const params::Info& info)
{
    juce::StringArray choices;
    for (int i = 0; i < info.numChoices; ++i)
        choices.add (toJuceString (info.choices[static_cast<size_t> (i)]));
    return choices.joinIntoString (", ");
}

float parseValue (const params::Info& info, const juce::String& value)
{
    const auto trimmed = value.trim();
    if (info.isChoice())
    {
        // Choice texts are tried before indexes, so a choice whose text is itself a number is
        // matched by that text.
        for (int i = 0; i < info.numChoices; ++i)
            if (trimmed.equalsIgnoreCase (toJuceString (info.choices[static_cast<size_t> (i)])))
                return static_cast<float> (i);
        // Digits alone can be an index from 0: with three choices, 2 is accepted, while 3, -1 and
        // 1.5 fall through to the error.
        if (trimmed.containsOnly ("0123456789"))
            if (const auto index = readNumber (trimmed); index && *index < info.numChoices)
                return static_cast<float> (*index);
        usageError ("'" + value + "' is not a choice of " + toJuceString (info.id) + " (choices: " + choicesOf (info) + ")");
    }

    const auto number = readNumber (trimmed);
    if (! number)
        usageError ("'" + value + "' is not a number for " + toJuceString (info.id));
    if (*number < info.minimum || *number > info.maximum)
        usageError (toJuceString (info.id) + " must be between " + juce::String (info.minimum) + " and "
                    + juce::String (info.maximum) + (info.label.empty() ? "" : " " + toJuceString (info.label))
                    + ", not " + value);
    return static_cast<float> (*number);
}

// A factory preset by its name, without regard to letter case; null for none. (A file
// named like a factory preset is reached as ./NAME.)
const presets::Preset* findFactoryPreset (const juce::String& name)
{
    // Iterates by reference because the address is returned: it must point into kFactory, not at a
    // loop copy.
    for (const auto& preset : presets::kFactory)
        if (name.equalsIgnoreCase (toJuceString (preset.name)))
            return &preset;
    return nullptr;
}

void loadPreset (ModulationProcessor& processor, const juce::File& file)
{
    // A state block is a few hundred bytes; anything near this size is not one.
    constexpr juce::int64 kLargestPreset = 1 << 24;
    const auto path = file.getFullPathName();
    const juce::String instead = "; pass a state block saved with --save-preset, a VST3 preset of Tess Modulation, "
                                 "or a factory preset's name (see --list-presets)";
    juce::MemoryBlock data;
    if (! file.existsAsFile())
        runError ("cannot read preset " + path + " (nor is it a factory preset's name; see --list-presets)");
    // Tested before loading, so an oversized file is never read into memory; the cap of 16777216
    // bytes also keeps a bare block's size within int for the casts below.
    if (file.getSize() > kLargestPreset)
        runError ("corrupt preset " + path + " (far too large for a state block)");
    if (! file.loadFileAsData (data))
        runError ("cannot read preset " + path);

    // A VST3 preset file holds the state block that the VST3 plug-in hands the processor.
    auto vst3 = vst3preset::read (data.getData(), data.getSize());
    if (vst3.isPreset)
    {
        if (vst3.damage.isNotEmpty())
            runError ("corrupt preset " + path + " (a damaged VST3 preset file: " + vst3.damage + ")");
        if (! vst3.classId.equalsIgnoreCase (vst3preset::classId()))
            runError (path + " is a VST3 preset of another plug-in (class ID " + vst3.classId + ")" + instead);
        // From here on the unwrapped state takes the same path as a bare state block.
        data = std::move (vst3.componentState);
    }
    // Parsing is tried first because setStateInformation returns nothing and so could not report a
    // bad block.
    if (! ModulationProcessor::parseState (data.getData(), static_cast<int> (data.getSize())))
    {
        // The first four bytes only pick the message: a corrupt state block, or some other kind of
        // file. The size test keeps memcmp from reading past a shorter file.
        const bool isBlock = data.getSize() >= 4 && std::memcmp (data.getData(), "VC2!", 4) == 0;
        if (isBlock || vst3.isPreset)
            runError ("corrupt preset " + path + " (" + (vst3.isPreset ? "its state" : "it") + " is not a state block of this plug-in)");
        runError (path + " is not a preset file of this plug-in" + instead);
    }
    processor.setStateInformation (data.getData(), static_cast<int> (data.getSize()));
}
} // namespace

Setting parseSetting (const juce::String& argument)
{
    const int equals = argument.indexOfChar ('=');
    // Rejects both a missing sign (-1) and an empty ID (0). Splitting at the first sign leaves any
    // later one in the value.
    if (equals <= 0)
        usageError ("expected ID=VALUE, not '" + argument + "'");
    const auto& info = findParameter (argument.substring (0, equals).trim());
    return { &info, parseValue (info, argument.substring (equals + 1)) };
}

void apply (ModulationProcessor& processor, const Setting& setting)
{
    auto* parameter = processor.apvts.getParameter (toJuceString (setting.info->id));
    // The setter takes a normalised value, so on a linear range from 0 to 200 a value of 50 is
    // passed as 0.25.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (setting.value));
}

void listParameters()
{
    for (const auto& info : params::kTable)
    {
        juce::String line = toJuceString (info.id).paddedRight (' ', 10) + toJuceString (info.name).paddedRight (' ', 12);
        if (info.isChoice())
            line << "choice: " << choicesOf (info) << "; default "
                 << toJuceString (info.choices[static_cast<size_t> (info.defaultValue)]);
        else
            line << juce::String (info.minimum) << " to " << juce::String (info.maximum)
                 << (info.label.empty() ? "" : " " + toJuceString (info.label)) << ", step " << juce::String (info.step)
                 << "; default " << juce::String (info.defaultValue);
        // The text is an argument, not the format, so a percent sign in a label prints as it is.
        std::printf ("%s\n", line.toRawUTF8());
    }
}

void listPresets()
{
    for (const auto& preset : presets::kFactory)
        std::printf ("%s\n", toJuceString (preset.name).toRawUTF8());
}

void applySettings (ModulationProcessor& processor, const juce::String& preset, const std::vector<Setting>& settings)
{
    // Factory names win over files; only a non-empty name that matches none is taken as a path.
    if (const auto* factory = findFactoryPreset (preset))
        processor.applyPreset (*factory);
    else if (preset.isNotEmpty())
        loadPreset (processor, fileArgument (preset));
    // Settings come after the preset so that they override its values; of two for the same ID, the
    // later wins.
    for (const auto& setting : settings)
        apply (processor, setting);
}

juce::MemoryBlock stateOf (ModulationProcessor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

juce::File fileArgument (const juce::String& path)
{
    // juce::File expects an absolute path, so a relative one is resolved through the working
    // folder.
    return juce::File::isAbsolutePath (path) ? juce::File (path)
                                             : juce::File::getCurrentWorkingDirectory().getChildFile (path);
}
} // namespace tessrender
