/*
 * Turns typed text into a parameter value through a choice branch or a float branch, both leaving
 * the number grammar to readNumber.
 */
#include "ParameterText.h"

#include "NumberReader.h"

#include <algorithm>
#include <cmath>

std::optional<float> valueForText (const juce::RangedAudioParameter& parameter, const juce::String& text)
{
    auto typed = text.trim();
    const auto read = [] (const juce::String& number) {
        return readNumber (std::string_view (number.toRawUTF8(), number.getNumBytesAsUTF8()));
    };

    if (const auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
    {
        const auto& choices = choice->choices;
        // Texts are tried before indices, so a choice whose text looks like a number wins over the
        // index of that number.
        for (int i = 0; i < choices.size(); ++i)
            if (typed.equalsIgnoreCase (choices[i]))
                return static_cast<float> (i);
        // With 13 choices, "5.6" gives index 6 and "99" gives 12.
        if (const auto number = read (typed))
            return static_cast<float> (std::clamp (std::round (*number), 0.0, static_cast<double> (choices.size() - 1)));
        return std::nullopt;
    }

    // "50 %" becomes "50 ", whose trailing space readNumber skips; a unit alone leaves an empty
    // text, which gives no value.
    if (const auto unit = parameter.getLabel(); unit.isNotEmpty() && typed.endsWithIgnoreCase (unit))
        typed = typed.dropLastCharacters (unit.length());
    const auto number = read (typed);
    if (! number)
        return std::nullopt;
    // Limited in double precision, so that the conversion to float is always defined.
    const auto& range = parameter.getNormalisableRange();
    return static_cast<float> (std::clamp (*number, static_cast<double> (range.start), static_cast<double> (range.end)));
}
