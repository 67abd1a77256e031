#include "Processor.h"

#include "ModEditor.h"
#include "ParameterText.h"
#include "dsp/Tempo.h"

#include <algorithm>
#include <cmath>

namespace
{
// Text a host or the editor sends for a parameter is read by valueForText; text that is
// no value of the parameter leaves it where it is.
class FloatParameter final : public juce::AudioParameterFloat
{
public:
    using AudioParameterFloat::AudioParameterFloat;

private:
    float getValueForText (const juce::String& text) const override
    {
        return convertTo0to1 (valueForText (*this, text).value_or (get()));
    }
};

class ChoiceParameter final : public juce::AudioParameterChoice
{
public:
    using AudioParameterChoice::AudioParameterChoice;

private:
    float getValueForText (const juce::String& text) const override
    {
        return convertTo0to1 (valueForText (*this, text).value_or (static_cast<float> (getIndex())));
    }
};

juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
{
    auto withLabel = [] (std::string_view label)
    { return juce::AudioParameterFloatAttributes().withLabel (toJuceString (label)); };

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (const auto& info : params::kTable)
    {
        const juce::ParameterID id { toJuceString (info.id), 1 };
        if (info.isChoice())
        {
            juce::StringArray choices;
            for (int i = 0; i < info.numChoices; ++i)
                choices.add (toJuceString (info.choices[static_cast<size_t> (i)]));
            layout.add (std::make_unique<ChoiceParameter> (id, toJuceString (info.name), choices,
                                                           static_cast<int> (info.defaultValue)));
        }
        else
        {
            const juce::NormalisableRange<float> range { info.minimum, info.maximum, info.step, info.skew };
            layout.add (std::make_unique<FloatParameter> (id, toJuceString (info.name), range, info.defaultValue,
                                                          withLabel (info.label)));
        }
    }
    return layout;
}
} // namespace

// An LV2 host bypasses a plug-in through its `enabled` port, and JUCE's LV2 wrapper writes
// that port's state into the processor's bypass parameter before every block. Given
// `bypass` itself, the port would undo the power button, or a host's setting of `bypass`,
// at the very next block. This stand-in passes the port on to `bypass` only when the port
// changes, so that the host's bypass switch and the power button drive the same parameter
// and the last one moved wins. The first value counts as a change only when it says
// "bypassed": a host that starts with the plug-in bypassed (a reopened session, say) gets
// it bypassed, while one that starts it enabled leaves a restored `bypass` as it was.
class ModulationProcessor::PortBypass final : public juce::AudioProcessorParameter
{
public:
    explicit PortBypass (juce::RangedAudioParameter& bypassParameter) : target (bypassParameter) {}

    float getValue() const override { return portState.load() == bypassed ? 1.0f : 0.0f; }

    void setValue (float newValue) override
    {
        const int state = newValue >= 0.5f ? bypassed : enabled;
        const int previous = portState.exchange (state);
        if (state != previous && (previous != unknown || state == bypassed))
            target.setValueNotifyingHost (state == bypassed ? 1.0f : 0.0f);
    }

    float getDefaultValue() const override { return 0.0f; }
    juce::String getName (int maximumLength) const override { return juce::String ("Bypass").substring (0, maximumLength); }
    juce::String getLabel() const override { return {}; }
    // A number (on above 0.5), or else the texts of `bypass` itself ("Bypass", "Active").
    float getValueForText (const juce::String& text) const override
    {
        if (const auto number = readNumber (text))
            return *number > 0.5 ? 1.0f : 0.0f;
        return target.getValueForText (text) > 0.5f ? 1.0f : 0.0f;
    }
    bool isBoolean() const override { return true; }
    int getNumSteps() const override { return 2; }

private:
    enum { unknown, enabled, bypassed };

    juce::RangedAudioParameter& target;
    std::atomic<int> portState { unknown };
};

ModulationProcessor::ModulationProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, kStateType, layout())
{
    for (size_t i = 0; i < raw.size(); ++i)
    {
        raw[i] = apvts.getRawParameterValue (toJuceString (params::kTable[i].id));
        jassert (raw[i] != nullptr);
    }

    if (wrapperType == wrapperType_LV2)
        portBypass = std::make_unique<PortBypass> (*apvts.getParameter (toJuceString (params::kTable[params::bypass].id)));
}

ModulationProcessor::~ModulationProcessor() = default;

juce::AudioProcessorValueTreeState::ParameterLayout ModulationProcessor::layout() { return makeLayout(); }

double ModulationProcessor::noteBeats (int index) { return tessdsp::noteBeats (index); }

double ModulationProcessor::lfoRateHz() const
{
    return tessdsp::lfoRateHz (rawValue (params::sync) > 0.5f, rawValue (params::rate),
                               static_cast<int> (std::nearbyint (rawValue (params::note))),
                               hostBpm.load (std::memory_order_relaxed));
}

const juce::String ModulationProcessor::getName() const { return "Tess Modulation"; }

tessdsp::RawParameters ModulationProcessor::readParameters() const
{
    tessdsp::RawParameters values;
    // Unrolled: this runs at the start of every block.
#if defined(__GNUC__) && ! defined(__clang__)
 #pragma GCC unroll 12
#elif defined(__clang__)
 #pragma clang loop unroll(full)
#endif
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = raw[i]->load (std::memory_order_relaxed);
    return values;
}

void ModulationProcessor::prepareToPlay (double sampleRate, int)
{
    engine.prepare (sampleRate, readParameters());
}

void ModulationProcessor::releaseResources() {}

void ModulationProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    process (buffer, false);
}

void ModulationProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // The framework's default would leave the input in place and clear the channels it has
    // no input for: on the mono-to-stereo layout, the right one. Our own bypass copies the
    // mono input to both channels and keeps the LFO and the level meter running, so that
    // switching back is seamless.
    process (buffer, true);
}

void ModulationProcessor::process (juce::AudioBuffer<float>& buffer, bool hostBypassed)
{
    // The engine flushes denormals to zero itself, for its own part of the block.
    const int numSamples = buffer.getNumSamples();

    if (buffer.getNumChannels() < 2)
        return; // every supported layout has a stereo output, so this is never reached

    if (getTotalNumInputChannels() == 1 && numSamples > 0 && ! buffer.hasBeenCleared())
        buffer.copyFrom (1, 0, buffer, 0, 0, numSamples);

    auto parameters = readParameters();
    if (hostBypassed)
        parameters[params::bypass] = 1.0f;

    // Only a synced LFO follows the host's tempo and song position (and only then does the
    // screen show the tempo), so a free-running one leaves the play head alone: asking a
    // wrapper for its position costs about as much as the rest of the block's set-up.
    tessdsp::HostPosition host;
    const tessdsp::HostPosition* hostPointer = nullptr;
    auto* head = parameters[params::sync] > 0.5f ? getPlayHead() : nullptr;
    if (head != nullptr)
    {
        if (const auto position = head->getPosition())
        {
            if (const auto bpm = position->getBpm())
            {
                host.hasBpm = true;
                host.bpm = *bpm;
            }
            if (const auto ppq = position->getPpqPosition())
            {
                host.hasPpq = true;
                host.ppq = *ppq;
            }
            host.isPlaying = position->getIsPlaying();
            hostPointer = &host;
        }
    }

    engine.process (buffer.getWritePointer (0), buffer.getWritePointer (1), numSamples, parameters, hostPointer);

    lfoPhaseLeft.store (engine.lfoPhaseLeft(), std::memory_order_relaxed);
    lfoPhaseRight.store (engine.lfoPhaseRight(), std::memory_order_relaxed);
    outputLevelDb.store (engine.outputLevelDb(), std::memory_order_relaxed);
    hostBpm.store (engine.hostBpm(), std::memory_order_relaxed);
}

double ModulationProcessor::getTailLengthSeconds() const { return 0.1; }
bool ModulationProcessor::acceptsMidi() const { return false; }
bool ModulationProcessor::producesMidi() const { return false; }

juce::AudioProcessorEditor* ModulationProcessor::createEditor() { return createModEditor (*this); }

bool ModulationProcessor::hasEditor() const { return true; }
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

void ModulationProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // copyState() writes the parameter values into the tree and copies it under the
    // tree's lock. It writes a value only for a parameter that has moved since, though,
    // so the copy is checked against every parameter: a saved state always holds all
    // twelve values, each what the parameter holds now. copyXmlToBinary then writes
    // "VC2!", the length, one-line XML and a zero.
    auto state = apvts.copyState();
    for (size_t i = 0; i < params::kTable.size(); ++i)
    {
        const auto& info = params::kTable[i];
        const auto id = toJuceString (info.id);
        auto element = state.getChildWithProperty ("id", id);
        if (! element.isValid())
        {
            element = juce::ValueTree ("PARAM");
            element.setProperty ("id", id, nullptr);
            state.appendChild (element, nullptr);
        }

        // A stored number that reads back as the current value stays as it is, so that
        // a restored "0.8" is saved as "0.8".
        const float current = raw[i]->load();
        const auto* stored = element.getPropertyPointer ("value");
        const bool storedIsCurrent = stored != nullptr && stored->isDouble()
                                     && static_cast<double> (*stored) >= info.minimum
                                     && static_cast<double> (*stored) <= info.maximum
                                     && static_cast<float> (static_cast<double> (*stored)) == current;
        if (! storedIsCurrent)
            element.setProperty ("value", current, nullptr);
    }

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

std::optional<state::Document> ModulationProcessor::parseState (const void* data, int sizeInBytes)
{
    // The root tag is compared without regard to case, as JUCE's reader of such blocks did.
    if (sizeInBytes <= 8)
        return {};
    auto saved = state::readBlock (data, static_cast<size_t> (sizeInBytes));
    if (! saved || ! juce::String::fromUTF8 (saved->root.tag.data(), static_cast<int> (saved->root.tag.size())).equalsIgnoreCase (kStateType))
        return {};
    return saved;
}

double ModulationProcessor::legalValue (size_t index, double value) const
{
    const auto& info = params::kTable[index];
    const auto limited = std::clamp (value, static_cast<double> (info.minimum), static_cast<double> (info.maximum));
    const auto* parameter = apvts.getParameter (toJuceString (info.id));
    const float legal = parameter->convertFrom0to1 (parameter->convertTo0to1 (static_cast<float> (limited)));
    // The number as written when it is already the value (a saved "0.8" stays "0.8").
    return static_cast<float> (limited) == legal ? limited : static_cast<double> (legal);
}

void ModulationProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (const auto saved = parseState (data, sizeInBytes))
        restoreState (*saved);
}

void ModulationProcessor::restoreState (const state::Document& saved)
{
    // The new state is rebuilt from the block as one PARAM element per parameter, so that
    // the tree always holds exactly what the parameters hold:
    // - a parameter is matched to the last PARAM element with its id (as the value tree
    //   state itself matches them; the tag in any letter case); other elements are ignored,
    //   and of repeated attributes the first counts;
    // - a parameter that the block does not mention keeps its current value (the value
    //   tree state alone would reset it to its default);
    // - an element without a value, or whose value is no finite number, gives the
    //   parameter its default;
    // - a number outside the range is limited to it, and one between steps goes to the
    //   nearest step.
    // The elements come in the order of their IDs, the order in which the value tree
    // state creates them, so that restoring a block and saving again gives it back.
    static const auto byId = []
    {
        std::array<size_t, params::count> order {};
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::sort (order.begin(), order.end(), [] (size_t a, size_t b) { return params::kTable[a].id < params::kTable[b].id; });
        return order;
    }();

    const auto isParam = [] (const std::string& tag)
    { return tag.size() == 5 && juce::String (tag.data(), tag.size()).equalsIgnoreCase ("PARAM"); };

    juce::ValueTree tree (juce::String::fromUTF8 (saved.root.tag.data(), static_cast<int> (saved.root.tag.size())));
    for (const size_t i : byId)
    {
        const auto& info = params::kTable[i];
        const state::Element* match = nullptr;
        for (const auto& element : saved.children)
            if (const auto* id = element.find ("id"); id != nullptr && *id == info.id && isParam (element.tag))
                match = &element;

        // Every element gets the value its parameter will take, in range and on a step,
        // so that the tree and the parameters agree from the start.
        juce::ValueTree element ("PARAM");
        element.setProperty ("id", toJuceString (info.id), nullptr);
        const auto* text = match != nullptr ? match->find ("value") : nullptr;
        if (match == nullptr)
            element.setProperty ("value", raw[i]->load(), nullptr);
        else if (const auto value = readNumber (text != nullptr ? std::string_view (*text) : std::string_view()))
            element.setProperty ("value", legalValue (i, *value), nullptr);
        else
            element.setProperty ("value", info.defaultValue, nullptr);
        tree.appendChild (element, nullptr);
    }
    apvts.replaceState (tree);
}

juce::AudioProcessorParameter* ModulationProcessor::getBypassParameter() const
{
    // `bypass` is the host's bypass in VST3 and LV2, so that hosts show one bypass, and
    // their bypass switch and the power button are the same control. Audio Unit hosts
    // keep their own bypass, which plays the input through processBlockBypassed.
    if (wrapperType == wrapperType_VST3)
        return apvts.getParameter (toJuceString (params::kTable[params::bypass].id));
    return portBypass.get();
}

bool ModulationProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto input = layouts.getMainInputChannelSet();
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo()
           && (input == juce::AudioChannelSet::stereo() || input == juce::AudioChannelSet::mono());
}
