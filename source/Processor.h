#pragma once

#include "NumberReader.h"
#include "Parameters.h"
#include "Presets.h"
#include "dsp/Engine.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>

// A parameter table text as a JUCE string.
inline juce::String toJuceString (std::string_view text) { return juce::String (text.data(), text.size()); }

// A number in a JUCE string, read as readNumber reads it.
inline std::optional<double> readNumber (const juce::String& text)
{
    return readNumber (std::string_view (text.toRawUTF8(), text.getNumBytesAsUTF8()));
}

// The plug-in's audio processor: parameters, state, buses, and the modulation engine.
class ModulationProcessor : public juce::AudioProcessor
{
public:
    ModulationProcessor();
    ~ModulationProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    // A host's own bypass: the dry input on both output channels, as `bypass` gives.
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlockBypassed;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    // The product's editor at its own size; the plug-in entry puts the window-scaling
    // wrapper around it before a host sees it.
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    juce::AudioProcessorParameter* getBypassParameter() const override;

    static juce::AudioProcessorValueTreeState::ParameterLayout layout();

    // The type of the parameter tree, which is also the root tag of the saved state.
    static constexpr const char* kStateType = "TessModulation";

    // The parameter tree held by a state block, or null when the block would be ignored
    // (too short, no magic, a non-positive length, no XML, another root tag).
    static std::unique_ptr<juce::XmlElement> parseState (const void* data, int sizeInBytes);

    // Sets every parameter that a factory preset holds, as a host's change would.
    void applyPreset (const presets::Preset& preset);

    // Beats per LFO cycle for a `note` index; indices outside 0..12 are clamped.
    static double noteBeats (int index);

    // The LFO rate in hertz that the engine runs at for the current parameters and the
    // last host tempo.
    double lfoRateHz() const;

    juce::AudioProcessorValueTreeState apvts;

    // Published by the audio thread after each block, read by the editor.
    std::atomic<float> lfoPhaseLeft { 0.0f };
    std::atomic<float> lfoPhaseRight { 0.0f };
    std::atomic<float> outputLevelDb { -100.0f };
    std::atomic<float> hostBpm { 120.0f };

    // The current raw value of a parameter (lock-free).
    float rawValue (params::Index index) const { return raw[static_cast<size_t> (index)]->load (std::memory_order_relaxed); }

private:
    class PortBypass;

    tessdsp::RawParameters readParameters() const;
    void process (juce::AudioBuffer<float>& buffer, bool hostBypassed);
    bool programsAreFactoryPresets() const;
    // The value a parameter (by its index in the table) takes when set to a finite value.
    double legalValue (size_t index, double value) const;

    std::array<std::atomic<float>*, params::count> raw {};
    tessdsp::ModulationEngine engine;
    std::unique_ptr<PortBypass> portBypass;
    std::atomic<int> currentProgram { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulationProcessor)
};
