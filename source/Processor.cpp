#include "Processor.h"

#include "ModEditor.h"
#include "dsp/Tempo.h"

#include <algorithm>
#include <cmath>

namespace
{
juce::String toString (std::string_view text) { return juce::String (text.data(), text.size()); }

juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
{
    auto withLabel = [] (std::string_view label)
    { return juce::AudioParameterFloatAttributes().withLabel (toString (label)); };

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (const auto& info : params::kTable)
    {
        const juce::ParameterID id { toString (info.id), 1 };
        if (info.isChoice())
        {
            juce::StringArray choices;
            for (int i = 0; i < info.numChoices; ++i)
                choices.add (toString (info.choices[static_cast<size_t> (i)]));
            layout.add (std::make_unique<juce::AudioParameterChoice> (id, toString (info.name), choices,
                                                                      static_cast<int> (info.defaultValue)));
        }
        else
        {
            const juce::NormalisableRange<float> range { info.minimum, info.maximum, info.step, info.skew };
            layout.add (std::make_unique<juce::AudioParameterFloat> (id, toString (info.name), range,
                                                                     info.defaultValue, withLabel (info.label)));
        }
    }
    return layout;
}
} // namespace

ModulationProcessor::ModulationProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, kStateType, layout())
{
    for (size_t i = 0; i < raw.size(); ++i)
    {
        raw[i] = apvts.getRawParameterValue (toString (params::kTable[i].id));
        jassert (raw[i] != nullptr);
    }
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
    const juce::ScopedNoDenormals noDenormals;
    const int numSamples = buffer.getNumSamples();

    if (buffer.getNumChannels() < 2)
        return; // every supported layout has a stereo output, so this is never reached

    if (getTotalNumInputChannels() == 1 && numSamples > 0 && ! buffer.hasBeenCleared())
        buffer.copyFrom (1, 0, buffer, 0, 0, numSamples);

    tessdsp::HostPosition host;
    const tessdsp::HostPosition* hostPointer = nullptr;
    if (auto* head = getPlayHead())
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

    engine.process (buffer.getWritePointer (0), buffer.getWritePointer (1), numSamples, readParameters(), hostPointer);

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
int ModulationProcessor::getNumPrograms() { return 1; }
int ModulationProcessor::getCurrentProgram() { return 0; }
void ModulationProcessor::setCurrentProgram (int) {}
const juce::String ModulationProcessor::getProgramName (int) { return {}; }
void ModulationProcessor::changeProgramName (int, const juce::String&) {}

void ModulationProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // copyState() writes the parameter values into the tree and copies it under the
    // tree's lock; copyXmlToBinary writes "VC2!", the length, one-line XML and a zero.
    if (const auto xml = apvts.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

namespace
{
// The deepest element nesting of an XML text, counted without parsing it. The parser
// descends recursively, so a block nested deeply enough would exhaust the stack; the
// plug-in's own state is two levels deep. Comments, declarations and the like count as
// nothing, which can only make the estimate high, never low.
int nestingDepth (const char* text, size_t length)
{
    int depth = 0, deepest = 0;
    for (size_t i = 0; i + 1 < length; ++i)
    {
        if (text[i] == '<')
        {
            const char next = text[i + 1];
            if (next == '/')
                --depth;
            else if (next != '?' && next != '!')
                deepest = std::max (deepest, ++depth);
        }
        else if (text[i] == '/' && text[i + 1] == '>')
            --depth;
    }
    return deepest;
}

constexpr int kMaxStateDepth = 32;
} // namespace

std::unique_ptr<juce::XmlElement> ModulationProcessor::parseState (const void* data, int sizeInBytes)
{
    // getXmlFromBinary refuses blocks without the magic, with a non-positive length or
    // with text that does not parse; the root tag is compared without regard to case.
    if (data == nullptr || sizeInBytes <= 8)
        return {};

    const auto* bytes = static_cast<const unsigned char*> (data);
    const auto declaredLength = static_cast<juce::int32> (juce::ByteOrder::littleEndianInt (bytes + 4));
    const auto textLength = static_cast<size_t> (std::clamp (declaredLength, 0, sizeInBytes - 8));
    if (nestingDepth (reinterpret_cast<const char*> (bytes + 8), textLength) > kMaxStateDepth)
        return {};

    auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (kStateType))
        return {};
    return xml;
}

void ModulationProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = parseState (data, sizeInBytes);
    if (xml == nullptr)
        return;

    // A parameter that the block does not mention keeps its current value. The value
    // tree state alone would give it an empty element and so reset it to its default.
    // A value that is no finite number counts as absent, so its parameter takes its
    // default rather than a NaN.
    auto tree = juce::ValueTree::fromXml (*xml);
    for (auto child : tree)
        if (child.hasProperty ("value") && ! std::isfinite (static_cast<double> (child.getProperty ("value"))))
            child.removeProperty ("value", nullptr);

    for (size_t i = 0; i < params::kTable.size(); ++i)
    {
        const auto id = toString (params::kTable[i].id);
        if (! tree.getChildWithProperty ("id", id).isValid())
        {
            juce::ValueTree element ("PARAM");
            element.setProperty ("id", id, nullptr);
            element.setProperty ("value", raw[i]->load(), nullptr);
            tree.appendChild (element, nullptr);
        }
    }
    apvts.replaceState (tree);
}

bool ModulationProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto input = layouts.getMainInputChannelSet();
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo()
           && (input == juce::AudioChannelSet::stereo() || input == juce::AudioChannelSet::mono());
}
