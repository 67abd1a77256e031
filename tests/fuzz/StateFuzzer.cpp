// Arbitrary bytes as a saved state: the plug-in must never crash, a block it refuses must
// change no parameter, and whatever it accepts must leave every parameter finite and in
// its range, and save again with all twelve values.
//
// The same bytes then go through the CLAP plug-in's state extension, in a stream that
// hands them over a few at a time (the sizes of the pieces taken from the bytes): it must
// accept exactly what the processor accepts and restore the same values, and what it
// saves through a stream of small pieces must restore to them again.

#include "Processor.h"

#include "ClapHost.h"
#include "ParameterIds.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace
{
std::array<float, params::count> values (const ModulationProcessor& processor)
{
    std::array<float, params::count> v {};
    for (int i = 0; i < params::count; ++i)
        v[static_cast<size_t> (i)] = processor.rawValue (static_cast<params::Index> (i));
    return v;
}

struct Fixture
{
    Fixture()
    {
        processor.getStateInformation (defaults);
        defaultBytes.assign (static_cast<const uint8_t*> (defaults.getData()),
                             static_cast<const uint8_t*> (defaults.getData()) + defaults.getSize());
    }

    juce::ScopedJuceInitialiser_GUI juce;
    ModulationProcessor processor;
    juce::MemoryBlock defaults;
    std::vector<uint8_t> defaultBytes;
    const bool clapReady = clap_entry.init ("");
    claphost::Host clap { clap_entry };
    claphost::Host clapCopy { clap_entry };
};

std::array<float, params::count> values (const claphost::Host& host)
{
    std::array<float, params::count> v {};
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = static_cast<float> (host.value (tessclap::kParameterIds[i]));
    return v;
}

void checkClapState (Fixture& fixture, const uint8_t* data, size_t size, bool accepted,
                     const std::array<float, params::count>& expected)
{
    auto& clap = fixture.clap;
    clap.rescans.clear();
    fixture.clapCopy.rescans.clear();
    if (! clap.loadState (fixture.defaultBytes, 1 << 20))
        std::abort();
    const auto before = values (clap);

    const size_t piece = size > 0 ? 1 + data[size - 1] % 13 : 1;
    if (clap.loadState (std::vector<uint8_t> (data, data + size), piece) != accepted)
        std::abort(); // the CLAP path and the processor disagree on the block
    const auto after = values (clap);
    if (accepted ? after != expected : after != before)
        std::abort();

    const auto saved = clap.saveState (piece);
    if (! saved || ! fixture.clapCopy.loadState (*saved, piece + 1) || values (fixture.clapCopy) != after)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static auto* fixture = new Fixture(); // lives for the whole run
    auto& processor = fixture->processor;
    processor.setStateInformation (fixture->defaults.getData(), static_cast<int> (fixture->defaults.getSize()));

    const int length = static_cast<int> (std::min<size_t> (size, 1 << 24));
    const auto before = values (processor);
    const bool accepted = ModulationProcessor::parseState (data, length).has_value();
    processor.setStateInformation (data, length);
    const auto after = values (processor);

    if (! accepted && after != before)
        std::abort(); // a refused block changed a parameter

    for (size_t i = 0; i < after.size(); ++i)
    {
        const auto& info = params::kTable[i];
        if (! std::isfinite (after[i]) || after[i] < info.minimum || after[i] > info.maximum)
            std::abort(); // a parameter left its range
    }

    // What was restored saves every parameter's value, and restores again to the same values.
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    const auto read = ModulationProcessor::parseState (saved.getData(), static_cast<int> (saved.getSize()));
    if (! read || read->children.size() != params::count)
        std::abort();
    for (const auto& element : read->children)
    {
        // The values are floats written as doubles to 16 digits, so they are compared as
        // floats (the minimum of `rate` reads back a hair below 0.02 in double precision).
        const auto* id = element.find ("id");
        const auto* text = element.find ("value");
        if (id == nullptr || text == nullptr)
            std::abort();
        const int index = params::indexOf (*id);
        const auto value = readNumber (std::string_view (*text));
        if (index < 0 || ! value || std::abs (*value) > 1.0e6)
            std::abort();
        const auto& info = params::kTable[static_cast<size_t> (index)];
        if (static_cast<float> (*value) < info.minimum || static_cast<float> (*value) > info.maximum)
            std::abort();
    }
    processor.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    if (values (processor) != after)
        std::abort();

    checkClapState (*fixture, data, static_cast<size_t> (length), accepted, after);
    return 0;
}
