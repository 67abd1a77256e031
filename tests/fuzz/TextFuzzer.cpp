// Arbitrary text typed for a parameter, as a host or the editor's text box sends it. The
// first byte picks the parameter, the second how the rest becomes text: as UTF-16, which
// a VST3 host sends and JUCE's wrapper converts, or as UTF-8 when it is valid (the editor
// hands over text that JUCE built; JUCE's String reads past the end of invalid UTF-8 of a
// given length, so nothing of ours builds strings from such bytes). Whatever the text,
// the value it gives must be finite and in range; and the parameter's own text for that
// value must read back to the same value, within one step.

#include "Processor.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
struct Fixture
{
    juce::ScopedJuceInitialiser_GUI juce;
    ModulationProcessor processor;
};

void check (bool condition)
{
    if (! condition)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static auto* fixture = new Fixture(); // lives for the whole run
    if (size < 2)
        return 0;

    const auto index = static_cast<size_t> (data[0] % params::count);
    const auto& info = params::kTable[index];
    auto* parameter = fixture->processor.apvts.getParameter (toJuceString (info.id));

    const auto* bytes = reinterpret_cast<const char*> (data + 2);
    const auto length = size - 2;
    juce::String text;
    if (data[1] % 2 == 0)
    {
        std::vector<juce::CharPointer_UTF16::CharType> units (length / 2 + 1, 0);
        std::memcpy (units.data(), bytes, length / 2 * sizeof (units[0]));
        text = juce::String (juce::CharPointer_UTF16 (units.data()));
    }
    else if (juce::CharPointer_UTF8::isValidString (bytes, static_cast<int> (length)))
        text = juce::String::fromUTF8 (bytes, static_cast<int> (length));
    else
        return 0;

    const float normalised = parameter->getValueForText (text);
    check (normalised >= 0.0f && normalised <= 1.0f);
    const float value = parameter->convertFrom0to1 (normalised);
    check (value >= info.minimum && value <= info.maximum);

    // The text shown for that value reads back to it.
    const auto shown = parameter->getText (normalised, 1024);
    const float again = parameter->convertFrom0to1 (parameter->getValueForText (shown));
    check (std::abs (again - value) <= 0.5f * info.step + 1.0e-4f * std::abs (value));

    // Later inputs start from the value this one typed, as in a host.
    parameter->setValueNotifyingHost (normalised);
    return 0;
}
