#pragma once

#include "Editor.h"
#include "Layout.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <utility>

namespace tess
{
// The panel's controls: JUCE's slider, combo box and text button with what musicians
// reach for besides the plain mouse. All of them
//   - take the keyboard focus only from the keyboard (Tab), never from a mouse click, so
//     that a click leaves keys such as the space bar to the host, and show the focus
//     ring (FocusRing) while they have it;
//   - answer a right click with the host's menu for their parameter (showHostMenu), and
//     do nothing else on a right click;
//   - tell screen readers their parameter's name and value.

// Shows the host's context menu for a parameter (automation, MIDI learn, reset to default
// in VST3 hosts) next to a mouse event, through the host context of the nearest editor
// around the event's component that has one. Returns false where no host offers a menu.
bool showHostMenu (const juce::MouseEvent& event, juce::AudioProcessorParameter& parameter);

// Tells the focus ring that a control gained or lost the keyboard focus.
void controlFocusChanged (juce::Component& control, bool hasFocus, juce::Component::FocusChangeType cause);

// What the panel's controls share, around the JUCE widget they are: the parameter they
// show (null for an action button) as their title; the keyboard focus taken from Tab
// only, with the focus ring while they have it; and the right click, which opens the
// host's menu and is otherwise swallowed, its press, drag, release and double click alike.
// A control changes what a left click does by overriding pressed, dragged and released.
template <typename Widget>
class ParameterControl : public Widget
{
public:
    template <typename... WidgetArguments>
    explicit ParameterControl (juce::RangedAudioParameter* parameterToShow, WidgetArguments&&... arguments)
        : Widget (std::forward<WidgetArguments> (arguments)...), parameter (parameterToShow)
    {
        if (parameter != nullptr)
            this->setTitle (parameter->getName (64));
        this->setMouseClickGrabsKeyboardFocus (false);
    }

    void mouseDown (const juce::MouseEvent& event) override
    {
        menuClick = event.mods.isPopupMenu();
        if (! menuClick)
            pressed (event);
        else if (parameter != nullptr)
            showHostMenu (event, *parameter);
    }

    void mouseDrag (const juce::MouseEvent& event) override
    {
        if (! menuClick)
            dragged (event);
    }

    void mouseUp (const juce::MouseEvent& event) override
    {
        if (! std::exchange (menuClick, false))
            released (event);
    }

    void mouseDoubleClick (const juce::MouseEvent& event) override
    {
        if (! menuClick)
            Widget::mouseDoubleClick (event);
    }

    void focusGained (juce::Component::FocusChangeType cause) override
    {
        Widget::focusGained (cause);
        controlFocusChanged (*this, true, cause);
    }

    void focusLost (juce::Component::FocusChangeType cause) override
    {
        Widget::focusLost (cause);
        controlFocusChanged (*this, false, cause);
    }

protected:
    virtual void pressed (const juce::MouseEvent& event) { Widget::mouseDown (event); }
    virtual void dragged (const juce::MouseEvent& event) { Widget::mouseDrag (event); }
    virtual void released (const juce::MouseEvent& event) { Widget::mouseUp (event); }

    juce::RangedAudioParameter* const parameter;

private:
    bool menuClick = false; // the press being handled opened the host's menu
};

// A knob ("|": a fader) attached to a parameter.
//   Drag: 250 px for the whole range; with Shift, or Ctrl (Cmd on macOS), ten times finer,
//   also when the key is pressed or released during the drag. Double click (or Alt click):
//   the default value. Wheel: JUCE's steps, 15 % of the travel per unit of wheel movement,
//   about 3 % per notch of a mouse wheel, at least one step of the parameter.
//   Keys: arrows 1 % of the travel (with Shift 0.1 %), Page Up and Page Down 10 %, Home
//   and End the ends; every step at least one step of the parameter. Each change made by
//   a key, the wheel or a double click is one complete gesture for the host.
class Knob : public ParameterControl<juce::Slider>
{
public:
    Knob (SliderStyle style, juce::RangedAudioParameter& parameter);

    // The value as the parameter writes it, with its unit: "50 %", "0.80 Hz".
    juce::String getValueText() const;

    bool keyPressed (const juce::KeyPress& key) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    static constexpr float kFineDrag = 0.1f;
    static constexpr double kKeyStep = 0.01;
    static constexpr double kFineKeyStep = 0.001;
    static constexpr double kPageStep = 0.1;

private:
    void pressed (const juce::MouseEvent& event) override;
    void dragged (const juce::MouseEvent& event) override;
    void released (const juce::MouseEvent& event) override;
    void moveBy (double proportion);

    juce::Point<float> lastPointer;   // where the pointer really was at the last event
    juce::Point<float> scaledPointer; // where the slider is told it is: fine moves count a tenth

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};

// A combo box attached to a choice parameter. Enter or Space opens it; the arrows and
// the wheel step through the choices (up: the previous one), one step per notch.
class ChoiceBox : public ParameterControl<juce::ComboBox>
{
public:
    explicit ChoiceBox (juce::RangedAudioParameter& parameter);

    bool keyPressed (const juce::KeyPress& key) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;

    // Wheel movement that makes one step: less than a mouse wheel's notch (0.2 on
    // Linux and Windows), so every notch steps, while a touchpad steps every few events.
    static constexpr float kWheelStep = 0.15f;

private:
    void step (int delta);

    float wheelTravel = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChoiceBox)
};

// A text button: a parameter's toggle or cycle, the power button, a companion toggle, or
// an action without a parameter (reset, window size). Space or Enter clicks it. Screen
// readers hear its title, its state when it is a toggle, and valueText when set.
class ControlButton : public ParameterControl<juce::TextButton>
{
public:
    // parameter may be null; isToggle: a switch with an on and an off state.
    ControlButton (juce::RangedAudioParameter* parameter, bool isToggle, const juce::String& caption = {});

    std::function<juce::String()> valueText;

    bool isToggle() const { return toggle; }

    bool keyPressed (const juce::KeyPress& key) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    bool toggle;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlButton)
};

// The builders. Each makes the components of one grid cell, visible children of owner,
// and attaches them to their parameters; Editor::resized places them.
void buildControl (juce::Component& owner, juce::AudioProcessorValueTreeState& apvts, Editor::Control& control,
                   const ControlEntry& entry);
void buildResetButton (juce::Component& owner, juce::AudioProcessorValueTreeState& apvts, Editor::Control& control,
                       const ControlEntry& entry);

// The header's power button, a flat toggle with the power symbol, for parameter.
void buildPowerButton (juce::Component& owner, juce::RangedAudioParameter& parameter,
                       std::unique_ptr<juce::TextButton>& button, std::unique_ptr<juce::ParameterAttachment>& attachment);
} // namespace tess
