#include "Processor.h"

#include "ModEditor.h"
#include "PortBypass.h"
#include "dsp/Tempo.h"

#include <algorithm>
#include <cmath>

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

bool ModulationProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto input = layouts.getMainInputChannelSet();
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo()
           && (input == juce::AudioChannelSet::stereo() || input == juce::AudioChannelSet::mono());
}
