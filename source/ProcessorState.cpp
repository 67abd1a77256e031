// The saved state: written through JUCE's value tree, read by our own state reader, and
// restored by the rules below.
#include "Processor.h"

#include <algorithm>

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
