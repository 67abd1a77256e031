// What differs between the plug-in formats: the host's bypass, and the factory presets
// as programs under LV2.
#include "PortBypass.h"

juce::AudioProcessorParameter* ModulationProcessor::getBypassParameter() const
{
    // `bypass` is the host's bypass in VST3 and LV2, so that hosts show one bypass, and
    // their bypass switch and the power button are the same control. Audio Unit hosts
    // keep their own bypass, which plays the input through processBlockBypassed.
    if (wrapperType == wrapperType_VST3)
        return apvts.getParameter (toJuceString (params::kTable[params::bypass].id));
    return portBypass.get();
}

// LV2 hosts find a plug-in's presets among its programs: JUCE's LV2 wrapper lists one
// preset per program in the bundle, and applying one calls setCurrentProgram. So under LV2
// the programs are the factory presets. VST3 hosts find the factory presets as preset files
// instead (a program list there would show each twice, and add a program-change parameter);
// the other formats keep a single program, which does nothing when chosen.
bool ModulationProcessor::programsAreFactoryPresets() const { return wrapperType == wrapperType_LV2; }

int ModulationProcessor::getNumPrograms()
{
    return programsAreFactoryPresets() ? static_cast<int> (presets::kFactory.size()) : 1;
}

int ModulationProcessor::getCurrentProgram() { return programsAreFactoryPresets() ? currentProgram.load() : 0; }

void ModulationProcessor::setCurrentProgram (int index)
{
    if (! programsAreFactoryPresets() || index < 0 || index >= getNumPrograms())
        return;
    currentProgram = index;
    applyPreset (presets::kFactory[static_cast<size_t> (index)]);
}

const juce::String ModulationProcessor::getProgramName (int index)
{
    if (! programsAreFactoryPresets())
        return "Default";
    if (index < 0 || index >= getNumPrograms())
        return {};
    return toJuceString (presets::kFactory[static_cast<size_t> (index)].name);
}

void ModulationProcessor::changeProgramName (int, const juce::String&) {}

void ModulationProcessor::applyPreset (const presets::Preset& preset)
{
    const auto values = presets::values (preset);
    for (int i = 0; i < params::count; ++i)
    {
        const auto index = static_cast<params::Index> (i);
        if (! presets::sets (index))
            continue;
        auto* parameter = apvts.getParameter (toJuceString (params::kTable[static_cast<size_t> (i)].id));
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (values[static_cast<size_t> (i)]));
    }
}
