#include "ModEditor.h"

#include "ModScreen.h"
#include "Processor.h"
#include "ScreenModel.h"
#include "tess/Editor.h"

#include <cmath>

namespace
{
// The screen stacked above the panel. It owns the panel; the screen is destroyed first.
class ModEditor : public juce::AudioProcessorEditor
{
public:
    ModEditor (ModulationProcessor& processorToShow, std::unique_ptr<tess::Editor> panelToOwn)
        : AudioProcessorEditor (processorToShow), panel (std::move (panelToOwn)), screen (createModScreen (processorToShow))
    {
        // Every one of the three paints its whole area with the background first, so
        // JUCE need not paint what lies behind any of them.
        setOpaque (true);
        panel->setOpaque (true);
        addAndMakeVisible (*panel);
        addAndMakeVisible (*screen);
        setSize (panel->getWidth(), panel->getHeight() + screen::kHeight);
    }

    ~ModEditor() override = default;

    void paint (juce::Graphics& g) override { g.fillAll (tess::kBg); }

    tess::Editor& getPanel() { return *panel; }
    juce::Component& getScreen() { return *screen; }

    void resized() override
    {
        screen->setBounds (0, 0, getWidth(), screen::kHeight);
        panel->setBounds (0, screen::kHeight, panel->getWidth(), panel->getHeight());
    }

private:
    std::unique_ptr<tess::Editor> panel;
    std::unique_ptr<juce::Component> screen;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModEditor)
};

int nearestIndex (float value) { return static_cast<int> (std::nearbyint (value)); }
} // namespace

juce::AudioProcessorEditor* createModEditor (ModulationProcessor& processor)
{
    auto& p = processor;
    auto panel = std::make_unique<tess::Editor> (
        p, p.apvts,
        juce::StringArray { "!bypass", "=mode", "=wave", "rate", "sync", "=note", "depth", "feedback", "stereo", "tone",
                            "mix", "out" },
        "Modulation", "Out",
        // The meter shows the 60 dB below full scale.
        [&p] { return juce::jmax (0.0f, p.outputLevelDb.load (std::memory_order_relaxed) + 60.0f); }, 60.0f,
        std::function<juce::String()>(), 0, 0);
    panel->meterFromBottom = true;

    // Controls that the engine ignores in the current state. The note rule governs a combo
    // box, which the panel leaves usable; it is registered so the rules read as a whole.
    panel->setEnabledWhen ("rate", [&p] { return p.rawValue (params::sync) <= 0.5f; });
    panel->setEnabledWhen ("note", [&p] { return p.rawValue (params::sync) > 0.5f; });
    auto traits = [&p] { return tessdsp::modeTraits (nearestIndex (p.rawValue (params::mode))); };
    panel->setEnabledWhen ("feedback", [traits] { return traits().usesFeedback; });
    panel->setEnabledWhen ("stereo", [traits] { return traits().usesStereoOffset; });
    panel->setEnabledWhen ("mix", [traits] { return traits().mixesDry; });

    for (auto* control : panel->controls)
    {
        if (control->paramID == "stereo" && control->slider != nullptr)
        {
            control->slider->setColour (juce::Slider::rotarySliderFillColourId, screen::kViolet);
            control->label.setColour (juce::Label::textColourId, screen::kViolet);
            control->slider->repaint();
        }
    }

    return new ModEditor (processor, std::move (panel));
}

tess::Editor* panelOf (juce::AudioProcessorEditor& editor)
{
    auto* product = dynamic_cast<ModEditor*> (&editor);
    return product != nullptr ? &product->getPanel() : nullptr;
}

juce::Component* screenOf (juce::AudioProcessorEditor& editor)
{
    auto* product = dynamic_cast<ModEditor*> (&editor);
    return product != nullptr ? &product->getScreen() : nullptr;
}
