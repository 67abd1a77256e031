#pragma once

#include "tess/Editor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

// A processor with a parameter set of its own, so the framework is tested on more
// than one product's list.
class PanelProcessor : public juce::AudioProcessor
{
public:
    PanelProcessor() : apvts (*this, nullptr, "Panel", makeLayout()) {}

    static juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        auto real = [&] (const char* id, const char* name, float defaultValue)
        {
            layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name,
                                                                     juce::NormalisableRange<float> (0.0f, 100.0f, 1.0f),
                                                                     defaultValue));
        };
        auto choice = [&] (const char* id, const char* name, juce::StringArray choices)
        {
            layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 1 }, name, choices, 0));
        };
        real ("gain", "Gain", 50.0f);
        real ("mix", "Mix", 25.0f);
        real ("size", "Size", 10.0f);
        choice ("power", "Power", { "Active", "Bypass" });
        choice ("hold", "Hold", { "Free", "Hold" });
        choice ("mute", "Mute", { "On", "Off" });
        choice ("speed", "Speed", { "Off", "Slow", "Fast" });
        choice ("band", "Band", { "Low", "Mid", "High" });
        choice ("shape", "Shape", { "A", "B", "C", "D" });
        layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "lock", 1 }, "Lock", false));
        return layout;
    }

    void set (const char* id, float value)
    {
        auto* parameter = apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    float get (const char* id) const { return apvts.getRawParameterValue (id)->load(); }

    const juce::String getName() const override { return "Panel"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::AudioProcessorValueTreeState apvts;
};

// A panel for a control list, with a level source the test can steer.
struct Panel
{
    explicit Panel (juce::StringArray entries, std::function<juce::String()> textSource = {})
        : editor (processor, processor.apvts, std::move (entries), "Panel", "Level", [this] { return source; }, 60.0f,
                  std::move (textSource), 0, 0)
    {
    }

    tess::Editor::Control* control (const juce::String& id)
    {
        for (auto* c : editor.controls)
            if (c->paramID == id)
                return c;
        return nullptr;
    }

    PanelProcessor processor;
    float source = 0.0f;
    tess::Editor editor;
};

// An event for target at a position in its own coordinates. The time tells events apart
// where JUCE drops a repeated one (the wheel).
inline juce::MouseEvent mouseEventAt (juce::Component& target, juce::Point<float> position,
                                      juce::ModifierKeys mods = {}, juce::Time time = juce::Time::getCurrentTime())
{
    return { juce::Desktop::getInstance().getMainMouseSource(), position, mods, juce::MouseInputSource::defaultPressure,
             0.0f, 0.0f, 0.0f, 0.0f, &target, &target, time, position, time, 1, false };
}

inline juce::MouseEvent mouseEventAt (juce::Component& target, juce::Point<int> position)
{
    return mouseEventAt (target, position.toFloat());
}

// Paints a component and its children into an opaque software image.
inline juce::Image render (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
    return image;
}

// Records the areas a component asks to repaint. The component owns the recorder, so
// the log is shared: repaints still arrive while the component is being destroyed.
using RepaintLog = std::shared_ptr<std::vector<juce::Rectangle<int>>>;

inline RepaintLog recordRepaints (juce::Component& component)
{
    struct Recorder : juce::CachedComponentImage
    {
        Recorder (juce::Component& c, RepaintLog l) : component (c), log (std::move (l)) {}
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override
        {
            log->push_back (component.getLocalBounds());
            return false;
        }
        bool invalidate (const juce::Rectangle<int>& area) override
        {
            log->push_back (area);
            return false;
        }
        void releaseResources() override {}

        juce::Component& component;
        RepaintLog log;
    };

    auto log = std::make_shared<std::vector<juce::Rectangle<int>>>();
    component.setVisible (true); // hidden components ask for no repaints
    component.setCachedComponentImage (new Recorder (component, log));
    log->clear(); // installing the recorder repaints everything once
    return log;
}
