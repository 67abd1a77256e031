#pragma once

#include "Processor.h"

#include <atomic>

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
