// The parameters as JUCE parameters, built from the parameter table.
#include "Processor.h"

#include "ParameterText.h"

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

} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout ModulationProcessor::layout()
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
